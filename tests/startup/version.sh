#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Both programs' --version and -V, whole: name and version, copyright and licence; and the
# manual pages that help2man makes from them carry the same copyright and licence.
#   version.sh QUENDO QUENDO_CLI MAN_DIR
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for program in "$1" "$2"; do
    name=$(basename "$program")
    expected="$name 1.0
Copyright (C) 2026 Gli sviluppatori di Quendo.
Licenza GPLv3+: GNU GPL versione 3 o successiva <https://gnu.org/licenses/gpl.html>.
Questo è software libero: siete liberi di modificarlo e ridistribuirlo.
Non c'è ALCUNA GARANZIA, nei limiti permessi dalla legge."
    for option in --version -V; do
        env -i PATH="$PATH" HOME="$work" "$program" "$option" >"$work/out" 2>"$work/err"
        status=$?
        [ "$status" = 0 ] || fail "$name $option: exit status $status"
        [ "$(cat "$work/out")" = "$expected" ] || fail "$name $option writes: $(cat "$work/out")"
        [ "$(tail -c 1 "$work/out" | od -An -c | tr -d ' ')" = '\n' ] || fail "$name $option: no final new line"
        [ ! -s "$work/err" ] || fail "$name $option says: $(cat "$work/err")"
    done

    page=$3/$name.1
    [ -f "$page" ] || fail "no manual page $page"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
    grep -qx "COPYRIGHT" <<<"$text" || fail "the page of $name has no COPYRIGHT: $text"
    # help2man writes (C) as the sign; man fills the lines into one paragraph.
    joined=$(tr -s ' \t\n' ' ' <<<"$text")
    for line in "Copyright © 2026 Gli sviluppatori di Quendo." \
        "Licenza GPLv3+: GNU GPL versione 3 o successiva <https://gnu.org/licenses/gpl.html>." \
        "Non c'è ALCUNA GARANZIA, nei limiti permessi dalla legge."; do
        grep -qF -- "$line" <<<"$joined" || fail "the page of $name lacks '$line': $text"
    done
    tail -n 1 <<<"$text" | grep -q "^$name 1\.0[[:space:]]" || fail "the page of $name names no version in its foot: $(tail -n 1 <<<"$text")"
done
echo ok
