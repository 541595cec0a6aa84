#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Many sources in one call, one job (-j 1) against one per processor (the default), beside
# `unix2dos -n` run over the same pairs by `xargs -P` with as many processes:
# 10,000 small files, then 100 files of a 1,000,000-line source (about 36 MB each).
#   bench/jobs.sh BUILD_DIR WORK_DIR [SMALL_FILES LARGE_FILES]
set -euo pipefail
build=$(cd "$1" && pwd) work=$(cd "$2" && pwd)
small=${3:-10000} large=${4:-100}
cli=$build/src/cli/quendo-cli
jobs=$(nproc)

mean() {
    local prepare=$1 command=$2
    hyperfine --style none --warmup 1 --runs 3 --prepare "$prepare" --export-csv "$work/h.csv" \
        "$command" >/dev/null 2>&1
    awk -F, 'NR == 2 { printf "%.3f", $2 }' "$work/h.csv"
}

echo "Molte origini in una sola chiamata, un lavoro alla volta (-j 1) e uno per processore"
echo "($jobs, il predefinito), accanto a \`unix2dos -n\` sulle stesse coppie con \`xargs -P $jobs\`;"
echo "tempi medi di 3 esecuzioni:"
echo
echo "| origini | quendo-cli -j 1 (s) | quendo-cli -j $jobs (s) | × più veloce | \`xargs -P $jobs unix2dos -n\` (s) | quendo-cli -j $jobs / unix2dos |"
echo "| --- | --- | --- | --- | --- | --- |"
row() { # LABEL FOLDER PAIRS-PER-UNIX2DOS
    local label=$1 folder=$2 per=$3
    (cd "$folder" && ls) >"$work/sources"
    sed 's/\(.*\)\.txt$/\1.txt\n\1_New.txt/' "$work/sources" >"$work/pairs"
    local clean="find $folder -name '*_New.txt' -delete"
    local one many other
    one=$(cd "$folder" && mean "$clean" "xargs -s 2000000 -a $work/sources -d '\\n' $cli unix -q -j 1")
    many=$(cd "$folder" && mean "$clean" "xargs -s 2000000 -a $work/sources -d '\\n' $cli unix -q")
    other=$(cd "$folder" && mean "$clean" "xargs -a $work/pairs -d '\\n' -P $jobs -n $((2 * per)) unix2dos -q -n")
    awk -v l="$label" -v a="$one" -v b="$many" -v c="$other" 'BEGIN {
        printf "| %s | %.3f | %.3f | %.1f | %.3f | %.2f |\n", l, a, b, a / b, c, b / c }'
}

folder=$work/origini
rm -rf "$folder" && mkdir "$folder"
"$build/bench/make_source" $((small * 10)) lf "$work/piccoli.txt"
(cd "$folder" && split -l 10 -a 6 -d --additional-suffix=.txt "$work/piccoli.txt" f)
rm -f "$work/piccoli.txt"
row "$small file di 10 righe" "$folder" 100

rm -rf "$folder" && mkdir "$folder"
"$build/bench/make_source" 1000000 lf "$folder/f0.txt"
mb=$(( $(stat -c %s "$folder/f0.txt") / 1000000 ))
for i in $(seq 1 $((large - 1))); do ln "$folder/f0.txt" "$folder/f$i.txt"; done
row "$large file di $mb MB" "$folder" 1
rm -rf "$folder"
