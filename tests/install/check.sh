#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that a desktop finds the program there.
#   check.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for program in quendo quendo-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done
"$prefix/bin/quendo-cli" --version | grep -q '^quendo-cli 1.0$' || fail "the installed quendo-cli does not run"

entry=$prefix/share/applications/quendo.desktop
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Type=Application' "$entry" || fail "the entry is not an application"
grep -qx 'Exec=quendo' "$entry" || fail "the entry does not start the program"
grep -qx 'Icon=quendo' "$entry" || fail "the entry names no icon"
for size in 32 16; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quendo.xpm
    grep -q "\"$size $size 16 " "$icon" || fail "no 16-colour ${size}x${size} icon"
done
echo "ok: installed under $prefix"
