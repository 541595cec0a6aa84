#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# The line rule surprises newcomers, so both programs' help and manual pages state it before
# the options: a line ends at CR or CR LF, an LF alone does not end one, and LF becomes CR LF
# (CR LF becoming CR CR LF).
#   line_rule.sh QUENDO QUENDO_CLI MAN_DIR
set -euo pipefail
man_dir=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

# The words of the rule, each to be found in a text whose spaces and line breaks are joined.
rule=(
    "Una riga finisce a ogni CR o CR LF"
    "un LF da solo è un carattere come gli altri"
    "un file con le fini riga di Unix (solo LF) è una sola riga"
    "trasforma ogni LF in CR LF"
    "in un file che ha già CR LF ogni fine riga diventa CR CR LF"
)
states_rule() { # WHAT TEXT: the rule is in TEXT before its list of options
    local before
    before=$(sed '/^ *Opzioni/q' <<<"$2" | tr -s ' \n' '  ')
    for words in "${rule[@]}"; do
        grep -qF -- "$words" <<<"$before" || fail "$1 does not say, before its options: $words"
    done
}

for program in "$1" "$2"; do
    name=$(basename "$program")
    states_rule "$name --help" "$(env -i PATH="$PATH" "$program" --help)"
    page=$man_dir/$name.1
    [ -f "$page" ] || fail "no manual page $page"
    # A wide page, so that no word of the rule is hyphenated at a line's end.
    states_rule "the manual page of $name" "$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$page" 2>/dev/null | col -b)"
done
echo ok
