#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# The window's program started from a shell: help and version without a display, one Italian
# line instead of Qt's abort when there is no display, and usage errors named.
#   command_line.sh QUENDO
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# STATUS|STDOUT first line|STDERR first line|STDERR lines|environment and arguments
while IFS='|' read -r status out err lines command; do
    [ -n "$status" ] || continue
    eval "set -- $command"
    env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work" "$@" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" = "$status" ] || fail "'$command': exit status $got, not $status ($(cat "$work/err"))"
    [ "$(head -n 1 "$work/out")" = "$out" ] || fail "'$command' writes '$(head -n 1 "$work/out")'"
    [ "$(head -n 1 "$work/err")" = "$err" ] || fail "'$command' says '$(cat "$work/err")', not '$err'"
    [ "$(wc -l <"$work/err")" = "$lines" ] || fail "'$command' says more: $(cat "$work/err")"
done <<TABLE
0|Uso: quendo [FILE]||0|"$program" --help
0|Uso: quendo [FILE]||0|"$program" -h
0|quendo 1.0||0|"$program" --version
0|quendo 1.0||0|"$program" -V
1||quendo: serve una sessione grafica (DISPLAY e WAYLAND_DISPLAY non sono impostate)|1|"$program"
1||quendo: serve una sessione grafica (DISPLAY e WAYLAND_DISPLAY non sono impostate)|1|QT_QPA_PLATFORM=xcb "$program" dati.txt
1||quendo: serve una sessione grafica: il display :97 non risponde|1|DISPLAY=:97 "$program"
1||quendo: opzione sconosciuta: --nuovo|2|QT_QPA_PLATFORM=offscreen "$program" --nuovo
1||quendo: si apre un file alla volta, ne sono stati dati 2|2|QT_QPA_PLATFORM=offscreen "$program" a.txt b.txt
TABLE
echo ok
