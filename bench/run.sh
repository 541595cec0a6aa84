#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# The benchmark: builds in release mode, generates the deterministic sources and prints one
# table of the command line beside `dd` and the usual tools, then the window's own figures.
#   bench/run.sh [LINES]      (default 1,000,000 lines, about 37 MB)
# QUENDO_BENCH_OLD=BUILD_DIR: the window is measured beside that build too (bench/window_gaps.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-release
lines=${1:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target quendo-cli make_source durable_copy core_bench \
    window_bench quendo window_pinger >/dev/null
cli=$build/src/cli/quendo-cli

for ending in crlf lf semi; do
    "$build/bench/make_source" "$lines" "$ending" "$work/$ending.txt"
done
dst=$work/dst.txt
size_mb=$(( $(stat -c %s "$work/crlf.txt") / 1000000 ))

# Mean seconds of a command over a few runs; prepare runs before each.
mean() {
    local prepare=$1 command=$2
    hyperfine --style none --warmup 1 --runs 5 --prepare "$prepare" --export-csv "$work/h.csv" \
        "$command" >/dev/null 2>&1
    awk -F, 'NR == 2 { printf "%.3f", $2 }' "$work/h.csv"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# operation | quendo-cli command | its source | durable (replaces the destination, fsync
# before the rename) | other tool | its command
rows=(
    "Unix >> Windows|$cli unix -q -o $dst $work/lf.txt|lf|yes|unix2dos -n|unix2dos -q -n $work/lf.txt $dst"
    "Unix >> Windows|$cli unix -q -o $dst $work/lf.txt|lf|yes|sed 's/\$/\\r/'|sed 's/\$/\\r/' $work/lf.txt > $dst"
    "Codice ASCII (;)|$cli ascii -q -t ';' -o $dst $work/semi.txt|semi|yes|tr ';' '\\n'|tr ';' '\\n' < $work/semi.txt > $dst"
    "Lunghezza fissa (10)|$cli fixlen -q -n 10 -o $dst $work/crlf.txt|crlf|yes|fold -b -w 9|fold -b -w 9 $work/crlf.txt > $dst"
    "Numeri di riga|$cli number -q -o $dst $work/crlf.txt|crlf|no|nl -ba -w1|nl -ba -w1 -s ':	' $work/crlf.txt > $dst"
    "Trova e sostituisci|$cli replace -q -f alpha -r ALFA -o $dst $work/crlf.txt|crlf|no|sed 's/alpha/ALFA/g'|sed 's/alpha/ALFA/g' $work/crlf.txt > $dst"
)

# The floors, measured in the same run on the same source: one user-space read and write of
# each block (dd bs=1M), and for the operations that replace the destination the same with the
# file on disk at the end (conv=fsync).
echo "Sorgente: $lines righe, circa $size_mb MB; tempi medi di 5 esecuzioni (hyperfine)."
echo
echo "| operazione | quendo-cli (s) | dd bs=1M (s) | × dd | dd conv=fsync (s) | × dd fsync | altro strumento | (s) | × dd |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- |"
for row in "${rows[@]}"; do
    IFS='|' read -r name ours source durable other theirs <<<"$row"
    t_ours=$(mean "rm -f $dst" "$ours")
    t_dd=$(mean "rm -f $dst" "dd if=$work/$source.txt of=$dst bs=1M status=none")
    t_sync="—"
    r_sync="—"
    if [[ $durable == yes ]]; then
        t_sync=$(mean "rm -f $dst" "dd if=$work/$source.txt of=$dst bs=1M conv=fsync status=none")
        r_sync=$(ratio "$t_ours" "$t_sync")
    fi
    t_other=$(mean "rm -f $dst" "$theirs")
    echo "| $name | $t_ours | $t_dd | $(ratio "$t_ours" "$t_dd") | $t_sync | $r_sync | \`$other\` | $t_other | $(ratio "$t_other" "$t_dd") |"
done

echo
echo "La stessa sorgente con parole accentate, in UTF-8 e in Windows-1252 (stesse righe, stessi"
echo "caratteri): ogni operazione in UTF-8 rispetto alla stessa in Windows-1252. Senza -e la"
echo "codifica si decide leggendo tutto il file prima di lavorarlo."
echo
for enc in utf-8 windows-1252; do
    for ending in crlf lf semi; do
        "$build/bench/make_source" "$lines" "$ending" "$work/$enc-$ending.txt" "$enc"
    done
done
utf8_mb=$(( $(stat -c %s "$work/utf-8-crlf.txt") / 1000000 ))
cp_mb=$(( $(stat -c %s "$work/windows-1252-crlf.txt") / 1000000 ))
echo "UTF-8: circa $utf8_mb MB; Windows-1252: circa $cp_mb MB."
echo
echo "| operazione | UTF-8 (s) | × Windows-1252 | UTF-8 con -e utf-8 (s) | × Windows-1252 | Windows-1252 (s) |"
echo "| --- | --- | --- | --- | --- | --- |"
# operation | arguments | source ending
encoded_rows=(
    "Unix >> Windows|unix -q|lf"
    "Codice ASCII (;)|ascii -q -t ';'|semi"
    "Lunghezza fissa (10)|fixlen -q -n 10|crlf"
    "Numeri di riga|number -q|crlf"
    "Trova e sostituisci (alpha)|replace -q -f alpha -r ALFA|crlf"
    "Trova e sostituisci (à)|replace -q -f à -r A|crlf"
)
for row in "${encoded_rows[@]}"; do
    IFS='|' read -r name args ending <<<"$row"
    # shellcheck disable=SC2086 # the arguments are words
    t_utf8=$(mean "rm -f $dst" "$cli $args -o $dst $work/utf-8-$ending.txt")
    t_forced=$(mean "rm -f $dst" "$cli $args -e utf-8 -o $dst $work/utf-8-$ending.txt")
    t_cp=$(mean "rm -f $dst" "$cli $args -o $dst $work/windows-1252-$ending.txt")
    echo "| $name | $t_utf8 | $(ratio "$t_utf8" "$t_cp") | $t_forced | $(ratio "$t_forced" "$t_cp") | $t_cp |"
done
echo
echo "La stessa sorgente in UTF-16 LE con il BOM (iconv della UTF-8): ogni operazione rispetto alla"
echo "stessa in UTF-8."
echo
for ending in crlf lf semi; do
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$work/utf-8-$ending.txt"; } >"$work/utf-16-$ending.txt"
done
echo "| operazione | UTF-16 (s) | × UTF-8 | UTF-8 (s) |"
echo "| --- | --- | --- | --- |"
for row in "${encoded_rows[@]}"; do
    IFS='|' read -r name args ending <<<"$row"
    # shellcheck disable=SC2086 # the arguments are words
    t_utf16=$(mean "rm -f $dst" "$cli $args -o $dst $work/utf-16-$ending.txt")
    t_utf8=$(mean "rm -f $dst" "$cli $args -o $dst $work/utf-8-$ending.txt")
    echo "| $name | $t_utf16 | $(ratio "$t_utf16" "$t_utf8") | $t_utf8 |"
done
echo
echo "Trova e sostituisci con un testo non ASCII, sorgente UTF-8, contro sed in una località UTF-8:"
echo
t_ours=$(mean "rm -f $dst" "$cli replace -q -f à -r A -o $dst $work/utf-8-crlf.txt")
t_sed=$(mean "rm -f $dst" "LC_ALL=C.UTF-8 sed 's/à/A/gI' $work/utf-8-crlf.txt > $dst")
echo "| comando | (s) |"
echo "| --- | --- |"
echo "| \`quendo-cli replace -f à -r A\` | $t_ours |"
echo "| \`LC_ALL=C.UTF-8 sed 's/à/A/gI'\` | $t_sed |"

echo
"$root/bench/floors.sh" "$build" "$work"

echo
"$root/bench/durable.sh" "$build" "$work"

echo
echo "Memoria massima di quendo-cli (KB), al crescere del file:"
echo
echo "| righe | MB | unix | replace | number |"
echo "| --- | --- | --- | --- | --- |"
for n in "$lines" $((lines * 10)); do
    "$build/bench/make_source" "$n" crlf "$work/big.txt"
    mb=$(( $(stat -c %s "$work/big.txt") / 1000000 ))
    peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
    rm -f "$dst"; p_unix=$(peak "$cli" unix -q -o "$dst" "$work/big.txt")
    rm -f "$dst"; p_replace=$(peak "$cli" replace -q -f alpha -r ALFA -o "$dst" "$work/big.txt")
    rm -f "$dst"; p_number=$(peak "$cli" number -q -o "$dst" "$work/big.txt")
    echo "| $n | $mb | $p_unix | $p_replace | $p_number |"
done
rm -f "$work/big.txt"

echo
"$root/bench/many_files.sh" "$build" "$work"

echo
"$root/bench/jobs.sh" "$build" "$work"

echo
echo "I nuclei delle operazioni da soli, stessi byte, lettura e scrittura a blocchi:"
echo
"$build/bench/core_bench" "$work/crlf.txt" "$work/lf.txt" "$work/semi.txt" "$work" \
    "$work/utf-8-crlf.txt" "$work/windows-1252-crlf.txt"

echo
echo "La finestra vera sotto un server X, vista da fuori: caricamento dalla finestra di dialogo,"
echo "ogni operazione dai menu, e la pausa più lunga senza risposta al ping del desktop (5 ms);"
echo "prima con la memoria come la si trova, poi con la cache piena come su un desktop acceso da"
echo "tempo. QUENDO_BENCH_OLD=CARTELLA misura anche quella build, a turno con questa:"
gaps=()
[ -n "${QUENDO_BENCH_OLD:-}" ] && gaps=(--old "$QUENDO_BENCH_OLD")
for state in "" --full-cache; do
    echo
    "$root/bench/window_gaps.sh" ${state:+"$state"} "${gaps[@]}" "$build" "$lines" $((lines * 10)) \
        || echo "(una misura della finestra non è riuscita: il motivo è sopra)"
done

echo
echo "La finestra vera (piattaforma offscreen): caricamento e ogni esecuzione completa:"
echo
echo "| fase | tempo | memoria | pause per la finestra | messaggi |"
echo "| --- | --- | --- | --- | --- |"
XDG_RUNTIME_DIR=$work "$build/bench/window_bench" "$work/crlf.txt" "$work/lf.txt" "$work/semi.txt" "$work" 2>/dev/null
echo
echo "La finestra con la sorgente UTF-8 (parole accentate):"
echo
echo "| fase | tempo | memoria | pause per la finestra | messaggi |"
echo "| --- | --- | --- | --- | --- |"
XDG_RUNTIME_DIR=$work "$build/bench/window_bench" "$work/utf-8-crlf.txt" "$work/utf-8-lf.txt" \
    "$work/utf-8-semi.txt" "$work" 2>/dev/null
