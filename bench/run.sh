#!/usr/bin/env bash
# The benchmark: builds in release mode, generates the deterministic sources and prints one
# table of the command line beside `cat` and the usual tools, then the window's own figures.
#   bench/run.sh [LINES]      (default 1,000,000 lines, about 37 MB)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-release
lines=${1:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target quendo-cli make_source core_bench window_bench >/dev/null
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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

# operation | quendo-cli command | its source | other tool | its command
rows=(
    "Unix >> Windows|$cli unix -q -o $dst $work/lf.txt|lf|unix2dos -n|unix2dos -q -n $work/lf.txt $dst"
    "Unix >> Windows|$cli unix -q -o $dst $work/lf.txt|lf|sed 's/\$/\\r/'|sed 's/\$/\\r/' $work/lf.txt > $dst"
    "Codice ASCII (;)|$cli ascii -q -t ';' -o $dst $work/semi.txt|semi|tr ';' '\\n'|tr ';' '\\n' < $work/semi.txt > $dst"
    "Lunghezza fissa (10)|$cli fixlen -q -n 10 -o $dst $work/crlf.txt|crlf|fold -b -w 9|fold -b -w 9 $work/crlf.txt > $dst"
    "Numeri di riga|$cli number -q -o $dst $work/crlf.txt|crlf|nl -ba -w1|nl -ba -w1 -s ':	' $work/crlf.txt > $dst"
    "Trova e sostituisci|$cli replace -q -f alpha -r ALFA -o $dst $work/crlf.txt|crlf|sed 's/alpha/ALFA/g'|sed 's/alpha/ALFA/g' $work/crlf.txt > $dst"
)

echo "Sorgente: $lines righe, circa $size_mb MB; tempi medi di 5 esecuzioni (hyperfine)."
echo
echo "| operazione | quendo-cli (s) | × cat | cat (s) | altro strumento | (s) | × cat |"
echo "| --- | --- | --- | --- | --- | --- | --- |"
for row in "${rows[@]}"; do
    IFS='|' read -r name ours source other theirs <<<"$row"
    t_ours=$(mean "rm -f $dst" "$ours")
    t_cat=$(mean "rm -f $dst" "cat $work/$source.txt > $dst")
    t_other=$(mean "rm -f $dst" "$theirs")
    echo "| $name | $t_ours | $(ratio "$t_ours" "$t_cat") | $t_cat | \`$other\` | $t_other | $(ratio "$t_other" "$t_cat") |"
done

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
echo "I nuclei delle operazioni da soli, stessi byte, lettura e scrittura a blocchi:"
echo
"$build/bench/core_bench" "$work/crlf.txt" "$work/lf.txt" "$work/semi.txt" "$work"

echo
echo "La finestra vera (piattaforma offscreen): caricamento e ogni esecuzione completa:"
echo
echo "| fase | tempo | memoria | pause per la finestra | messaggi |"
echo "| --- | --- | --- | --- | --- |"
XDG_RUNTIME_DIR=$work "$build/bench/window_bench" "$work/crlf.txt" "$work/lf.txt" "$work/semi.txt" "$work" 2>/dev/null
