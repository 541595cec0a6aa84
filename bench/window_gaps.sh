#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# The window on large files, measured from outside as the desktop sees it: under a real X
# server, a source of CR LF lines is loaded through the dialog and each operation is run
# through the menus, while bench/window_pinger pings the window every 5 ms. Prints, for the
# load and each run, its time and the longest the window went without answering, and checks
# that the destination holds the bytes the command line writes for the same source.
#   bench/window_gaps.sh BUILD_DIR LINES...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift

if [ -z "${QUENDO_GAPS_INSIDE:-}" ]; then
    echo "| righe | fase | tempo (s) | pausa più lunga (ms) | destinazione |"
    echo "| --- | --- | --- | --- | --- |"
    for lines in "$@"; do
        QUENDO_GAPS_INSIDE=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$lines"
    done
    exit 0
fi

lines=$1
program=$build/src/app/quendo
cli=$build/src/cli/quendo-cli
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

src=$work/dati.txt
dest=$work/dati_New.txt
"$build/bench/make_source" "$lines" crlf "$src"

wait_window() {
    local id
    for _ in $(seq 600); do
        id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | tail -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    echo "nessuna finestra '$1'" >&2
    exit 1
}
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }
answer_box() {
    local id
    id=$(wait_window '^Quendo$')
    focus "$id"
    [ -n "${1:-}" ] && xdotool type --delay 20 "$1"
    [ "${2:-}" = last ] && echo begin >&"${ping[1]}"
    xdotool key Return
}

"$program" &
pid=$!
# QUENDO_GAPS_PERF=FILE: the window's thread is profiled meanwhile, its samples stamped with the
# clock of the pinger's longest_at, so that what the thread did in a gap can be looked up.
perf_pid=""
if [ -n "${QUENDO_GAPS_PERF:-}" ]; then
    perf record -q -k CLOCK_MONOTONIC -F 2000 --call-graph dwarf,16384 -t "$pid" \
        -o "$QUENDO_GAPS_PERF" 2>/dev/null &
    perf_pid=$!
fi
answer_box ""
main=$(wait_window '^Quendo 1\.0$')
focus "$main"
coproc ping { exec "$build/bench/window_pinger" "$main"; }
# The pointer rests on the progress bar, where the busy pointer shows during a run.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" 368 $((HEIGHT - 34))
sleep 0.3
echo idle >&"${ping[1]}"

result() {
    local name=$1 reference=${2:-} line=${3:-} seconds gap check=""
    [ -n "$line" ] || read -r line <&"${ping[0]}"
    [ -n "${QUENDO_GAPS_RAW:-}" ] && echo "$line" >&2
    eval "$(echo "$line" | tr ' ' '\n' | grep -E '^(seconds|longest_ms)=')"
    seconds=${seconds:?}
    gap=${longest_ms:?}
    if [ -n "$reference" ]; then
        for _ in $(seq 600); do [ -f "$dest" ] && break; sleep 0.05; done
        if cmp -s "$dest" "$reference"; then check="uguale a quendo-cli"; else check="DIVERSA"; fi
    fi
    echo "| $lines | $name | $seconds | $gap | $check |"
}

# The load: from the dialog's Return to the first key typed meanwhile taking effect (the
# Filtri menu opens only once the source is loaded).
xdotool key alt+f
sleep 0.3
xdotool key n
dialog=""
for _ in $(seq 200); do
    for id in $(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        [ -n "$name" ] && [ "$name" != "Quendo 1.0" ] && dialog=$id
    done
    [ -n "$dialog" ] && break
    sleep 0.05
done
focus "$dialog"
xdotool key ctrl+a
xdotool type --delay 10 "$src"
echo begin >&"${ping[1]}"
xdotool key Return
# The dialog closes as the load begins; a key before that would go to the dialog's end.
while xwininfo -id "$dialog" 2>/dev/null | grep -q IsViewable; do sleep 0.01; done
xdotool windowfocus --sync "$main"
echo mark >&"${ping[1]}"
xdotool key alt+t
echo end-on-map >&"${ping[1]}"
# A key that comes with the window's activation can miss the menu: it is given again.
until read -r -t 0.5 load_line <&"${ping[0]}"; do xdotool key alt+t; done
result caricamento "" "$load_line"
xdotool key Escape
sleep 0.3

reference() { rm -f "$work/reference.txt"; "$cli" "$@" -q -o "$work/reference.txt" "$src"; }

# name, menu keys, prompt answers (the last one starts the run), how the run shows its end
run() {
    local name=$1 keys=$2 ending=$3
    shift 3
    rm -f "$dest"
    focus "$main"
    xdotool key "${keys%% *}"
    sleep 0.3
    if [ $# -eq 0 ]; then
        echo begin >&"${ping[1]}"
        xdotool key "${keys##* }"
    else
        xdotool key "${keys##* }"
        while [ $# -gt 1 ]; do answer_box "$1"; shift; done
        answer_box "$1" last
    fi
    echo "$ending" >&"${ping[1]}"
}

reference unix
run "Unix >> Windows" "alt+t u" end-on-idle
result "Unix >> Windows" "$work/reference.txt"

reference ascii -t ';'
run "Codice ASCII (;)" "alt+t a" end-on-idle ";"
result "Codice ASCII (;)" "$work/reference.txt"

reference fixlen -n 10
run "Lunghezza fissa (10)" "alt+t l" end-on-idle 10
result "Lunghezza fissa (10)" "$work/reference.txt"

reference replace -f alpha -r ALFA
run "Trova e sostituisci" "alt+u t" end-on-map alpha ALFA
result "Trova e sostituisci" "$work/reference.txt"
answer_box ""

reference number
run "Numeri di riga" "alt+u n" end-on-map
result "Numeri di riga" "$work/reference.txt"
answer_box ""

echo quit >&"${ping[1]}"
[ -n "$perf_pid" ] && { kill -INT "$perf_pid"; wait "$perf_pid" || true; }
kill "$pid" 2>/dev/null || true
