#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# What the disk allows numbering, whose destination is on disk before it is said to be done:
# beside `dd bs=1M` of the source (the appending operations' floor), the durable write of the
# destination's bytes alone, as `dd bs=1M conv=fsync` and as durable_copy (the device's
# write-back requested every 8 MiB, as the command line does), then quendo-cli itself; one
# hyperfine run (-N, 2 warm-up runs, 10 runs, the destination removed before each) per source.
#   bench/durable.sh BUILD_DIR WORK_DIR [LINES...]
set -euo pipefail
build=$(cd "$1" && pwd) work=$(cd "$2" && pwd)
shift 2
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1000000 10000000)
cli=$build/src/cli/quendo-cli
src=$work/durable-src.txt numbered=$work/durable-numbered.txt dst=$work/durable-dst.txt

echo "La scrittura durevole dei soli byte di destinazione di number accanto al pavimento dd bs=1M"
echo "dell'origine, nella stessa esecuzione (hyperfine -N, 2 di riscaldamento, 10 esecuzioni):"
echo
echo "| righe | codifica | MB origine | MB destinazione | dd (s) | dd conv=fsync della destinazione (s) | × dd | durable_copy (s) | × dd | quendo-cli number (s) | × dd |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"
for lines in "${counts[@]}"; do
    for enc in windows-1252 utf-8; do
        "$build/bench/make_source" "$lines" crlf "$src" "$enc"
        rm -f "$numbered"
        "$cli" number -q -o "$numbered" "$src"
        hyperfine -N --style none --warmup 2 --runs 10 --prepare "rm -f $dst" \
            --export-csv "$work/durable.csv" \
            "dd if=$src of=$dst bs=1M status=none" \
            "dd if=$numbered of=$dst bs=1M conv=fsync status=none" \
            "$build/bench/durable_copy $numbered $dst" \
            "$cli number -q -o $dst $src" >/dev/null 2>&1
        awk -F, -v lines="$lines" -v enc="$enc" \
            -v mbs=$(( $(stat -c %s "$src") / 1000000 )) \
            -v mbd=$(( $(stat -c %s "$numbered") / 1000000 )) '
            NR > 1 { t[NR - 1] = $2 }
            END {
                printf "| %s | %s | %d | %d | %.3f | %.3f | %.2f | %.3f | %.2f | %.3f | %.2f |\n",
                    lines, enc, mbs, mbd, t[1], t[2], t[2] / t[1], t[3], t[3] / t[1], t[4],
                    t[4] / t[1]
            }' "$work/durable.csv"
    done
done
rm -f "$src" "$numbered" "$dst" "$work/durable.csv"
