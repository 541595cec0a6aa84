#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds of the command line compared on a busy machine: each round runs `dd bs=1M` of the
# source and then each build once, in turn, the destination removed before each; prints the
# median of each over the rounds, so that a burst of load falls on all of them alike.
#   bench/turns.sh ROUNDS SOURCE 'OPERATION ARGUMENTS' CLI...
set -euo pipefail
rounds=$1 src=$2 args=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dst=$work/dst.txt
names=(dd "$@")
for ((r = 0; r < rounds; r++)); do
    for i in "${!names[@]}"; do
        rm -f "$dst"
        start=$(date +%s%N)
        if [[ $i -eq 0 ]]; then
            dd if="$src" of="$dst" bs=1M status=none
        else
            # shellcheck disable=SC2086 # the arguments are words
            "${names[$i]}" $args -o "$dst" "$src"
        fi
        echo $(( ($(date +%s%N) - start) / 1000 )) >>"$work/$i"
    done
done
for i in "${!names[@]}"; do
    median=$(sort -n "$work/$i" | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e6 }')
    echo "${names[$i]}: $median s"
done
