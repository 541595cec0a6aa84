#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Each operation of the command line beside its floor in the same run, on sources of 1,000,000
# and 10,000,000 lines in Windows-1252 and in UTF-8: `dd bs=1M conv=fsync` of the same source
# for the operations that replace their destination (they put it on disk before its rename),
# `dd bs=1M` for those that append. hyperfine -N, 2 warm-up runs, 10 runs, the destination
# removed before each. Each destination is then compared with the one that the same source
# gives as the standard input, which is read one piece after another on one thread.
#   bench/floors.sh BUILD_DIR WORK_DIR [LINES...]
set -euo pipefail
build=$(cd "$1" && pwd) work=$(cd "$2" && pwd)
shift 2
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1000000 10000000)
cli=$build/src/cli/quendo-cli
dst=$work/floor-dst.txt

# Mean seconds of ours and of the floor, measured one after the other in one hyperfine run.
both() {
    local ours=$1 floor=$2
    hyperfine -N --style none --warmup 2 --runs 10 --prepare "rm -f $dst" \
        --export-csv "$work/floors.csv" "$ours" "$floor" >/dev/null 2>&1
    awk -F, 'NR == 2 { a = $2 } NR == 3 { b = $2 } END { printf "%.3f %.3f\n", a, b }' \
        "$work/floors.csv"
}

echo "Ogni operazione accanto al suo pavimento nella stessa esecuzione (hyperfine -N, 2 di"
echo "riscaldamento, 10 esecuzioni, la destinazione tolta prima di ognuna): dd bs=1M conv=fsync per"
echo "quelle che sostituiscono la destinazione, dd bs=1M per quelle che aggiungono righe."
echo
echo "| operazione | codifica | righe | MB | quendo-cli (s) | pavimento | (s) | × pavimento |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- |"
# operation | arguments | source ending | floor
rows=(
    "Unix >> Windows|unix -q|lf|fsync"
    "Codice ASCII (;)|ascii -q -t ;|semi|fsync"
    "Lunghezza fissa (10)|fixlen -q -n 10|crlf|fsync"
    "Numeri di riga|number -q|crlf|plain"
    "Trova e sostituisci|replace -q -f alpha -r ALFA|crlf|plain"
)
for lines in "${counts[@]}"; do
    for enc in windows-1252 utf-8; do
        for ending in crlf lf semi; do
            "$build/bench/make_source" "$lines" "$ending" "$work/floor-$ending.txt" "$enc"
        done
        for row in "${rows[@]}"; do
            IFS='|' read -r name args ending floor <<<"$row"
            src=$work/floor-$ending.txt
            mb=$(( $(stat -c %s "$src") / 1000000 ))
            if [[ $floor == fsync ]]; then
                floor_cmd="dd if=$src of=$dst bs=1M conv=fsync status=none"
                floor_name="dd conv=fsync"
            else
                floor_cmd="dd if=$src of=$dst bs=1M status=none"
                floor_name="dd"
            fi
            # shellcheck disable=SC2086 # the arguments are words
            read -r t_ours t_floor < <(both "$cli $args -o $dst $src" "$floor_cmd")
            # The floor ran last: the destination is made once more to be compared.
            rm -f "$dst"
            # shellcheck disable=SC2086
            "$cli" $args -o "$dst" "$src"
            # shellcheck disable=SC2086
            "$cli" $args -o "$work/floor-ref.txt" - <"$src"
            if ! cmp -s "$dst" "$work/floor-ref.txt"; then
                echo "$name ($enc, $lines righe): destinazione diversa da quella dello standard input" >&2
                exit 1
            fi
            rm -f "$work/floor-ref.txt"
            ratio=$(awk -v a="$t_ours" -v b="$t_floor" 'BEGIN { printf "%.2f", a / b }')
            echo "| $name | $enc | $lines | $mb | $t_ours | $floor_name | $t_floor | $ratio |"
        done
    done
done
rm -f "$work"/floor-*.txt "$work/floors.csv"
