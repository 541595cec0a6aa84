#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Many small files in one folder, each into its _New.txt, beside `unix2dos -n` over the same
# pairs: the cost of one file must not grow with the number of files beside it.
#   bench/many_files.sh BUILD_DIR WORK_DIR [COUNT...]   (default 1000 10000 100000)
set -euo pipefail
build=$(cd "$1" && pwd) work=$(cd "$2" && pwd)
shift 2
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 10000 100000)
cli=$build/src/cli/quendo-cli

mean() {
    local prepare=$1 command=$2
    hyperfine --style none --warmup 1 --runs 5 --prepare "$prepare" --export-csv "$work/h.csv" \
        "$command" >/dev/null 2>&1
    awk -F, 'NR == 2 { printf "%.3f", $2 }' "$work/h.csv"
}

echo "Molti file piccoli (10 righe, circa 350 byte ciascuno) in una cartella, ogni file nel suo"
echo "_New.txt. quendo-cli mette ogni file al suo posto solo quando è sul disco (una"
echo "sincronizzazione per gruppo di file), unix2dos non sincronizza. Gli stessi gruppi di 5.000"
echo "file per chiamata (xargs) per entrambi; tempi medi di 5 esecuzioni:"
echo
echo "| file | quendo-cli unix (s) | per file (ms) | \`unix2dos -n\` (s) | per file (ms) | × unix2dos |"
echo "| --- | --- | --- | --- | --- | --- |"
many=$work/molti
for files in "${counts[@]}"; do
    rm -rf "$many"
    mkdir "$many"
    "$build/bench/make_source" $((files * 10)) lf "$work/molti.txt"
    (cd "$many" && split -l 10 -a 6 -d --additional-suffix=.txt "$work/molti.txt" f)
    rm -f "$work/molti.txt"
    (cd "$many" && ls) >"$work/sources"
    sed 's/\(.*\)\.txt$/\1.txt\n\1_New.txt/' "$work/sources" >"$work/pairs"
    clean="find $many -name '*_New.txt' -delete; sync"
    t_ours=$(cd "$many" && mean "$clean" "xargs -s 1000000 -a $work/sources -d '\\n' -n 5000 $cli unix -q")
    t_other=$(cd "$many" && mean "$clean" "xargs -s 1000000 -a $work/pairs -d '\\n' -n 10000 unix2dos -q -n")
    awk -v n="$files" -v a="$t_ours" -v b="$t_other" 'BEGIN {
        printf "| %d | %.3f | %.3f | %.3f | %.3f | %.2f |\n", n, a, a * 1000 / n, b, b * 1000 / n, a / b }'
done
rm -rf "$many"
