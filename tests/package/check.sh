#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the built Debian package as a user would (apt-get install ./quendo_….deb), checks the
# installed programs and files, then purges it and checks that nothing it installed is left.
# Needs root; a copy of the programs installed by `make install` (/usr/local) is told apart
# by path, and a file of the package that exists before it is installed stops the test.
#   check.sh DEB_DIR   (the log goes to DEB_DIR/test-package.log)
set -euo pipefail
dir=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
    echo "test-package skipped: installing and purging a package needs root (running as uid $(id -u))"
    exit 0
fi
exec > >(tee "$dir/test-package.log") 2>&1
fail() { echo "FAIL: $*" >&2; exit 1; }
arch=$(dpkg --print-architecture)
deb=$(ls "$dir"/quendo_*_"$arch".deb)
dbgsym=$(ls "$dir"/quendo-dbgsym_*_"$arch".*deb)
echo "package: $deb"
if dpkg-query -W -f '${db:Status-Status}' quendo 2>/dev/null | grep -qv '^not-installed$'; then
    fail "quendo is already installed as a package; this test would purge it (apt-get purge quendo first)"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the package holds, and which of those paths are already there (shared folders only).
dpkg-deb --fsys-tarfile "$deb" | tar -tf - | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort >"$work/contents"
: >"$work/existing"
while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        [ -d "$path" ] && [ ! -L "$path" ] || fail "$path is there before the package is installed"
        echo "$path" >>"$work/existing"
    fi
done <"$work/contents"

# The binaries are stripped, and their debug symbols are in the -dbgsym package by build id.
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
dpkg-deb -c "$dbgsym" >"$work/dbgsym"
for program in quendo quendo-cli; do
    binary=$work/unpacked/usr/bin/$program
    file -b "$binary" | grep -q ', stripped' || fail "/usr/bin/$program is not stripped: $(file -b "$binary")"
    id=$(readelf -n "$binary" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
    [ -n "$id" ] || fail "/usr/bin/$program has no build id"
    grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug$" "$work/dbgsym" \
        || fail "the debug symbols of /usr/bin/$program (build id $id) are not in $(basename "$dbgsym")"
done
echo "ok: stripped, debug symbols in $(basename "$dbgsym")"

echo "apt-get install $deb"
LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "$deb" | tee "$work/apt"
# Packages that the install brought in beside quendo are purged with it.
brought=$(sed -n '/^The following NEW packages will be installed:/,/^[^ ]/{/^ /p}' "$work/apt" | tr ' ' '\n' | grep -vx -e '' -e quendo || true)
[ -z "$brought" ] || echo "brought in with it: $brought"
dpkg -L quendo | grep -vx "/." | sort >"$work/installed"
echo "installed: $(wc -l <"$work/installed") paths"

# The installed programs, by their own paths (a /usr/local copy comes first on PATH).
env -i PATH=/usr/bin:/bin /usr/bin/quendo --version | tee "$work/version"
[ "$(head -n 1 "$work/version")" = "quendo 1.0" ] || fail "the installed quendo --version: $(cat "$work/version")"
grep -qx 'Licenza GPLv3+: GNU GPL versione 3 o successiva <https://gnu.org/licenses/gpl.html>.' "$work/version" \
    || fail "the installed quendo names no licence"
printf 'uno\nd\xc3\xbce\r\ntre' >"$work/dati.txt"
cp "$work/dati.txt" "$work/origine"
(cd "$work" && /usr/bin/quendo-cli unix dati.txt) || fail "the installed quendo-cli unix failed"
printf 'uno\r\nd\xc3\xbce\r\r\ntre\r\n' >"$work/expected"
cmp "$work/dati_New.txt" "$work/expected" || fail "the installed quendo-cli wrote: $(od -c "$work/dati_New.txt")"
cmp "$work/dati.txt" "$work/origine" || fail "the installed quendo-cli changed its source"
echo "ok: quendo-cli unix dati.txt wrote the expected $(wc -c <"$work/expected") bytes"

page=/usr/share/man/man1/quendo-cli.1.gz
grep -qx "$page" "$work/installed" || fail "the package has no $page"
man -aw quendo-cli | tee "$work/man" | grep -qx "$page" || fail "man -w quendo-cli does not find $page: $(cat "$work/man")"
MANWIDTH=100 man -l "$page" 2>/dev/null | col -b | grep -qx 'SINTASSI' || fail "$page is not the Italian page"
echo "ok: man -w quendo-cli finds $page"

entry=/usr/share/applications/quendo.desktop
grep -qx "$entry" "$work/installed" || fail "the package has no $entry"
report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] || fail "desktop-file-validate $entry: $report"
echo "ok: desktop-file-validate $entry"
metainfo=/usr/share/metainfo/org.example.Quendo.metainfo.xml
grep -qx "$metainfo" "$work/installed" || fail "the package has no $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "$metainfo names no project licence"
echo "ok: appstreamcli validate --no-net $metainfo"

# The rest in the places Debian's desktop and shells read.
bash_dir=$(pkg-config --variable=completionsdir bash-completion)
zsh_dir=$(zsh -fc 'print -l $fpath' | grep -x /usr/share/zsh/vendor-completions)
for path in /usr/bin/quendo /usr/bin/quendo-cli /usr/share/man/man1/quendo.1.gz \
    "$bash_dir/quendo" "$bash_dir/quendo-cli" "$zsh_dir/_quendo" "$zsh_dir/_quendo-cli" \
    /usr/share/icons/hicolor/scalable/apps/quendo.svg /usr/share/icons/hicolor/256x256/apps/quendo.png \
    /usr/share/icons/hicolor/32x32/apps/quendo.xpm /usr/share/doc/quendo/copyright; do
    grep -qx "$path" "$work/installed" || fail "the package has no $path"
done
cmp -s /usr/share/doc/quendo/copyright "$(dirname "$0")/../../debian/copyright" || fail "/usr/share/doc/quendo/copyright is not debian/copyright"
echo "ok: manual pages, completion, icons and copyright in place"

echo "apt-get purge quendo $brought"
# shellcheck disable=SC2086 # one word a package
LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o Dpkg::Use-Pty=0 quendo $brought
dpkg-query -W -f '${db:Status-Status}' quendo 2>/dev/null | grep -qv '^not-installed$' \
    && fail "quendo is still known to dpkg after the purge: $(dpkg -s quendo)"
# Every path the package installed is gone, but the folders that were there before it.
left=$(comm -23 <(sort -u "$work/installed" "$work/contents") <(sort "$work/existing") \
    | while read -r path; do [ -e "$path" ] || [ -L "$path" ] && echo "$path"; done || true)
[ -z "$left" ] || fail "left after the purge: $left"
man -aw quendo-cli 2>/dev/null | grep -qx "$page" && fail "man still finds $page"
echo "ok: purged, none of its $(wc -l <"$work/installed") paths left"
