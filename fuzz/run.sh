#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the fuzz targets in build-fuzz and runs each on a scratch copy of its corpus, so that
# the committed corpus only grows when someone adds to it on purpose.
#   run.sh SECONDS       each target for SECONDS, from a new random seed: a search for new faults
#   run.sh --smoke RUNS  each target for RUNS inputs from a fixed seed: the same inputs on every
#                        run, so that the test command's verdict does not depend on chance
set -euo pipefail

if [[ $# -eq 1 && $1 =~ ^[1-9][0-9]*$ ]]; then
    limit=(-max_total_time="$1")
elif [[ $# -eq 2 && $1 == --smoke && $2 =~ ^[1-9][0-9]*$ ]]; then
    limit=(-runs="$2" -seed=1)
else
    echo "usage: $0 SECONDS | $0 --smoke RUNS" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$root/build-fuzz

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found; the fuzz targets need clang with libFuzzer (clang, libclang-rt-dev)" >&2
    exit 1
fi

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
    ${QUENDO_WERROR:+-DQUENDO_WERROR="$QUENDO_WERROR"} >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"

failed=()
for target in line_reader unix_to_windows terminator fixed_length find_replace line_numbering \
    fixed_length_utf8 find_replace_utf8 encoding_judge utf16_form; do
    mkdir "$scratch/$target"
    log=$build/artifacts/$target.log
    # -timeout reports a hang as a failure instead of letting the run stall.
    if "$build/$target" "${limit[@]}" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" \
        "$scratch/$target" "$here/corpus/$target" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        printf '%-16s ok      %s executions\n' "$target" "${runs:-?}"
    else
        printf '%-16s FAILED  (log: %s)\n' "$target" "$log"
        grep -E '^PROPERTY FAILED|^==[0-9]+==ERROR|^SUMMARY|^  [^ ]|Test unit written' "$log" | head -20 || true
        failed+=("$target")
    fi
done

if ((${#failed[@]})); then
    echo "fuzz: failed: ${failed[*]}" >&2
    exit 1
fi
