#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# The window on large files, measured from outside as the desktop sees it: under a real X
# server, a source of CR LF lines is loaded through the dialog and each operation is run
# through the menus, while bench/window_pinger pings the window every 5 ms. Prints, for the
# load and each run, the free memory at its start, its time and the longest the window went
# without answering, and checks that the destination holds the bytes the command line writes
# for the same source.
#   bench/window_gaps.sh [--full-cache] [--old OLD_BUILD_DIR] [--rounds N] BUILD_DIR LINES...
# --full-cache  before each window starts, the page cache is filled as on a desktop that has
#               run a while: a sparse file larger than the free memory is read twice, until
#               under 1 GiB stays free (the file stays until the end, its pages with it)
# --old DIR     a second build (its quendo and quendo-cli) measured in the same run, the two
#               windows in turn on the same source (old first in odd rounds, new first in even
#               ones); the table shows both and the ratio new / old
# --rounds N    how many times each build is measured for each size (default 1)
set -euo pipefail

if [ -z "${QUENDO_GAPS_INSIDE:-}" ]; then
    full_cache=""
    old=""
    rounds=1
    while [ $# -gt 0 ]; do
        case $1 in
        --full-cache) full_cache=1; shift ;;
        --old) old=$(cd "$2" && pwd); shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        --) shift; break ;;
        -*) echo "opzione sconosciuta: $1" >&2; exit 2 ;;
        *) break ;;
        esac
    done
    [ $# -ge 2 ] || {
        echo "uso: $0 [--full-cache] [--old CARTELLA_VECCHIA] [--rounds N] CARTELLA_BUILD RIGHE..." >&2
        exit 2
    }
    [[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "numero di giri non valido: $rounds" >&2; exit 2; }
    build=$(cd "$1" && pwd)
    shift
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # Holes read from tmpfs take no page of the cache: the filling file goes to a disk.
    fill_dir=$work
    if [ -n "$full_cache" ] && [ "$(stat -f -c %T "$work")" = tmpfs ]; then
        fill_dir=$(mktemp -d -p "$build")
        trap 'rm -rf "$work" "$fill_dir"' EXIT
    fi

    free_mb() { awk '/^MemFree:/ { printf "%d", $2 / 1024 }' /proc/meminfo; }
    fills=0
    # At least once, and again while more than 512 MiB stay free (another program may free
    # memory meanwhile); then the source is read, so that both windows find it in the cache.
    fill_cache() {
        local free_kb attempt
        for attempt in 1 2 3 4; do
            free_kb=$(awk '/^MemFree:/ { print $2 }' /proc/meminfo)
            [ "$attempt" -gt 1 ] && [ "$free_kb" -lt 524288 ] && break
            fills=$((fills + 1))
            truncate -s $(((free_kb + 1048576) * 1024)) "$fill_dir/cache-$fills"
            cat "$fill_dir/cache-$fills" >/dev/null
            cat "$fill_dir/cache-$fills" >/dev/null
        done
        cat "$work/dati.txt" >/dev/null
        echo "cache piena: $(free_mb) MB liberi" >&2
    }

    # One window's measure of one size: its rows (phase|seconds|longest|free MB|check) in $2.
    measure() {
        local dir=$1 out=$2 lines=$3
        [ -n "$full_cache" ] && fill_cache
        if ! QUENDO_GAPS_INSIDE=1 QUENDO_GAPS_SOURCE="$work/dati.txt" QUENDO_GAPS_TOOLS="$build/bench" \
            xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$dir" "$lines" >"$out" 2>"$out.err"; then
            echo "misura non riuscita ($dir, $lines righe): $(tail -n 3 "$out.err" | tr '\n' ' ')" >&2
            return 1
        fi
    }

    state="cache come trovata"
    [ -n "$full_cache" ] && state="cache piena (meno di 1 GiB libero)"
    echo "La memoria libera è quella all'inizio di ogni fase; $state."
    echo
    if [ -z "$old" ]; then
        echo "| righe | fase | libera (MB) | tempo (s) | pausa più lunga (ms) | destinazione |"
        echo "| --- | --- | --- | --- | --- | --- |"
    else
        echo "Vecchia: $old; nuova: $build; × è nuova / vecchia."
        echo
        echo "| righe | giro | fase | libera (MB), vecchia / nuova | vecchia (s) | nuova (s) | × | pausa vecchia (ms) | pausa nuova (ms) | × | destinazione |"
        echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"
    fi
    failed=0
    for lines in "$@"; do
        rm -f "$work/dati.txt"
        "$build/bench/make_source" "$lines" crlf "$work/dati.txt"
        for round in $(seq "$rounds"); do
            if [ -z "$old" ]; then
                measure "$build" "$work/new" "$lines" || failed=1
                while IFS='|' read -r phase seconds gap free check; do
                    echo "| $lines | $phase | $free | $seconds | $gap | $check |"
                done <"$work/new"
                continue
            fi
            if [ $((round % 2)) -eq 1 ]; then
                measure "$old" "$work/old" "$lines" || failed=1
                measure "$build" "$work/new" "$lines" || failed=1
            else
                measure "$build" "$work/new" "$lines" || failed=1
                measure "$old" "$work/old" "$lines" || failed=1
            fi
            # The phases of the two, side by side; a phase one of them did not reach shows —.
            awk -F'|' -v lines="$lines" -v round="$round" '
                function number(x) { return x ~ /^[0-9]+(\.[0-9]+)?$/ }
                FNR == NR { order[++n] = $1; o[$1] = $0; next }
                { if (!($1 in o)) order[++n] = $1; w[$1] = $0 }
                END {
                    for (i = 1; i <= n; i++) {
                        p = order[i]
                        split((p in o) ? o[p] : "|—|—|—|", a, "|")
                        split((p in w) ? w[p] : "|—|—|—|", b, "|")
                        t = (number(a[2]) && number(b[2]) && a[2] > 0) ? sprintf("%.2f", b[2] / a[2]) : "—"
                        g = (number(a[3]) && number(b[3]) && a[3] > 0) ? sprintf("%.2f", b[3] / a[3]) : "—"
                        check = a[5] == b[5] ? b[5] : "vecchia: " a[5] ", nuova: " b[5]
                        printf "| %s | %s | %s | %s / %s | %s | %s | %s | %s | %s | %s | %s |\n",
                            lines, round, p, a[4], b[4], a[2], b[2], t, a[3], b[3], g, check
                    }
                }' "$work/old" "$work/new"
        done
    done
    exit "$failed"
fi

build=$1
lines=$2
program=$build/src/app/quendo
cli=$build/src/cli/quendo-cli
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work" "$dest"' EXIT
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

src=$QUENDO_GAPS_SOURCE
dest=${src%.txt}_New.txt
rm -f "$dest"
free_at_start=""
note_free() { free_at_start=$(awk '/^MemFree:/ { printf "%d", $2 / 1024 }' /proc/meminfo); }

wait_window() {
    local id
    # Generous: on a busy machine with a full cache a box can take long to come up.
    for _ in $(seq 2400); do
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
coproc ping { exec "$QUENDO_GAPS_TOOLS/window_pinger" "$main"; }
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
    echo "$name|$seconds|$gap|$free_at_start|$check"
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
note_free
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
    note_free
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
