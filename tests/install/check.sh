#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the build into a scratch prefix and checks that a desktop and a shell find the
# programs there: the desktop entry, icons, metainfo, manual pages and completion.
#   check.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
resources=$here/../../resources
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for program in quendo quendo-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done
"$prefix/bin/quendo-cli" --version | grep -q '^quendo-cli 1.0$' || fail "the installed quendo-cli does not run"

entry=$prefix/share/applications/quendo.desktop
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Type=Application' "$entry" || fail "the entry is not an application"
grep -qx 'Exec=quendo %f' "$entry" || fail "the entry does not start the program on a file"
grep -qx 'MimeType=text/plain;' "$entry" || fail "the entry does not offer to open text files"
grep -qx 'Icon=quendo' "$entry" || fail "the entry names no icon"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
for size in 32 16; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quendo.xpm
    grep -q "\"$size $size 16 " "$icon" || fail "no 16-colour ${size}x${size} icon"
done

# The launcher icons: 48 and 64 px, pixel for pixel the window's picture scaled by a whole
# factor; 128 and 256 px, the scalable icon drawn at that size.
scratch=$(mktemp -d)
for row in 48:16 64:32 128:svg 256:svg; do
    size=${row%:*} from=${row#*:}
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quendo.png
    [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x${size}" ] || fail "no ${size}x${size} PNG icon"
    if [ "$from" = svg ]; then
        # Not blocks: the 32x32 pixels scaled up differ from it.
        convert "$resources/quendo32.xpm" -scale "${size}x${size}" "$scratch/blocks.png"
        difference=$(compare -metric AE "$icon" "$scratch/blocks.png" null: 2>&1) || true
        [ "$difference" != 0 ] || fail "the ${size}x${size} icon is the 32x32 pixels scaled up"
        rsvg-convert --width "$size" --height "$size" "$resources/quendo.svg" -o "$scratch/scaled.png"
        picture="scalable icon drawn at that size"
    else
        convert "$resources/quendo$from.xpm" -scale "${size}x${size}" "$scratch/scaled.png"
        picture="${from}x${from} picture scaled"
    fi
    difference=$(compare -metric AE "$icon" "$scratch/scaled.png" null: 2>&1) || true
    [ "$difference" = 0 ] || fail "the ${size}x${size} icon is not the $picture ($difference pixels differ)"
done
svg=$prefix/share/icons/hicolor/scalable/apps/quendo.svg
[ -f "$svg" ] || fail "no scalable icon"
cmp -s "$svg" "$resources/quendo.svg" || fail "the scalable icon is not resources/quendo.svg"
grep -q 'viewBox="0 0 32 32"' "$svg" || fail "the scalable icon is not drawn on the 32x32 grid"
# Drawn at 32 px, the vector picture is the 32x32 one: the same shapes and colours, only its
# diagonals (the folded corner, the arrow's head) smoothed: 21 of its pixels differ by more than
# a quarter, on white as a launcher shows it; a line of text in another colour makes 40.
rsvg-convert --width 32 --height 32 --background-color white "$svg" -o "$scratch/vector32.png"
convert "$resources/quendo32.xpm" -background white -flatten "$scratch/picture32.png"
difference=$(compare -metric AE -fuzz 25% "$scratch/vector32.png" "$scratch/picture32.png" null: 2>&1) || true
[ "$difference" -le 24 ] 2>/dev/null \
    || fail "the scalable icon at 32 px is not the 32x32 picture ($difference of 1024 pixels differ)"
# The committed icons are what the script draws.
drawn=$scratch/drawn
"$resources/make_icons.sh" "$drawn"
for file in quendo16.xpm quendo32.xpm quendo.svg quendo48.png quendo64.png quendo128.png quendo256.png; do
    cmp -s "$drawn/$file" "$resources/$file" || fail "resources/$file is not what make_icons.sh draws"
done
rm -rf "$scratch"

metainfo=$prefix/share/metainfo/org.example.Quendo.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
grep -q '<launchable type="desktop-id">quendo.desktop</launchable>' "$metainfo" \
    || fail "the metainfo does not name the desktop entry"
grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo shows no screenshot"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the metainfo names no project licence"
grep -q '<metadata_license>CC0-1.0</metadata_license>' "$metainfo" || fail "the metainfo's own licence is not CC0-1.0"

# The long options that a program's help lists, one a line of the list.
long_options() {
    "$prefix/bin/$1" --help | grep -E '^ +(-[a-zA-Z], +)?--[a-z]' | grep -oE -- '--[a-z-]+' | sort -u
}

# Manual pages: Italian, and naming every long option that the program's help names.
for program in quendo quendo-cli; do
    page=$prefix/share/man/man1/$program.1
    [ -f "$page" ] || fail "no manual page for $program"
    text=$(MANWIDTH=100 man -l "$page" 2>/dev/null | col -b)
    for heading in NOME SINTASSI DESCRIZIONE; do
        grep -qx "$heading" <<<"$text" || fail "the page of $program has no $heading"
    done
    grep -q "^       $program " <<<"$text" || fail "the page of $program has no synopsis"
    for option in $(long_options "$program"); do
        grep -q -- "$option" <<<"$text" || fail "the page of $program does not name $option"
    done
done

# Completion, as the shells load it from this prefix.
completions=$prefix/share/bash-completion/completions
for program in quendo quendo-cli; do
    registered=$(bash -c "source '$completions/$program'; complete -p $program") || fail "bash: no completion for $program"
    grep -q -- "-F _" <<<"$registered" || fail "bash: $registered"
done
cd "$(mktemp -d)"
touch dati.txt altro.txt
complete_words() { # PROGRAM WORD... : what bash offers for the last word
    bash -c 'source "$1/$2"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); "$(complete -p "$1" | sed "s/.*-F \([^ ]*\).*/\1/")"; printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
        _ "$completions" "$@"
}
while IFS='|' read -r words expected; do
    read -ra typed <<<"$words"
    [[ $words == *" " ]] && typed+=("") # the word being completed is still empty
    got=$(complete_words "${typed[@]}")
    [ "$got" = "$expected" ] || fail "bash: '$words' gives '$got', not '$expected'"
done <<'TABLE'
quendo-cli f|fixlen 
quendo-cli |ascii fixlen number replace unix 
quendo-cli unix d|dati.txt 
quendo-cli unix --tr|--truncate 
quendo-cli ascii --t|--terminator --truncate 
quendo-cli unix --t|--truncate 
quendo-cli replace -q --f|--find 
quendo-cli fixlen -o d|dati.txt 
quendo-cli unix -e u|utf-8 
quendo-cli unix --encoding |auto utf-8 windows-1252 
quendo-cli unix -e utf-8 d|dati.txt 
quendo-cli unix -j 4 d|dati.txt 
quendo-cli number --j|--jobs 
quendo-cli -q number a|altro.txt 
quendo-cli ascii -t ; d|dati.txt 
quendo --v|--version 
quendo a|altro.txt 
TABLE
# A name with spaces and an accent is one word, as ls completes it: Tab pressed on a terminal,
# then the words that the shell reads from the line; and compgen's names when bash-completion
# is not loaded.
names=$prefix/names
mkdir "$names"
touch "$names/Città è bella.txt" "$names/dati.txt"
bash_setup="bind 'set bell-style none'; bind 'set enable-bracketed-paste off'; source /usr/share/bash-completion/bash_completion; source '$completions/quendo-cli'; source '$completions/quendo'"
zsh_setup="fpath=($prefix/share/zsh/site-functions \$fpath); autoload -Uz compinit; compinit -u -D; bindkey -e"
while IFS='|' read -r shell line expected; do
    setup=${shell}_setup
    got=$(cd "$names" && python3 "$here/press_tab.py" "$shell" "${!setup}" "$line" | paste -sd'|')
    [ "$got" = "$expected" ] || fail "$shell: Tab after '$line' gives '$got', not '$expected'"
done <<'TABLE'
bash|quendo-cli unix Citt|quendo-cli|unix|Città è bella.txt
bash|quendo-cli unix Città\ è|quendo-cli|unix|Città è bella.txt
bash|quendo-cli unix "Città|quendo-cli|unix|Città è bella.txt
bash|quendo-cli fixlen -n 4 -o Citt|quendo-cli|fixlen|-n|4|-o|Città è bella.txt
bash|quendo Citt|quendo|Città è bella.txt
zsh|quendo-cli unix Citt|quendo-cli|unix|Città è bella.txt
zsh|quendo-cli number -o Citt|quendo-cli|number|-o|Città è bella.txt
zsh|quendo Citt|quendo|Città è bella.txt
TABLE
for program in quendo quendo-cli; do
    got=$(cd "$names" && bash -c 'source "$1/$2"; COMP_WORDS=("$2" unix Citt); COMP_CWORD=2; "$(complete -p "$2" | sed "s/.*-F \([^ ]*\).*/\1/")"; printf "%s|" "${COMPREPLY[@]}"' _ "$completions" "$program")
    [ "$got" = "Città è bella.txt|" ] || fail "bash without bash-completion: $program gives '$got'"
done

# Every long option of the help is offered after some operation.
offered=$(for op in unix ascii fixlen replace number; do complete_words quendo-cli "$op" -; done)
for option in $(long_options quendo-cli); do
    grep -qw -- "$option" <<<"$offered" || fail "bash does not offer $option"
    grep -q -- "$option" "$prefix/share/zsh/site-functions/_quendo-cli" || fail "zsh does not offer $option"
done
# Every operation of the help is offered by both shells, and after it the options it requires:
# the completion names the operations by hand, the help takes them from the operation table.
cli_help=$("$prefix/bin/quendo-cli" --help)
operations=$(sed -n '/^Operazioni:/,/^$/s/^  \([a-z0-9]*\)  .*/\1/p' <<<"$cli_help")
[ -n "$operations" ] || fail "the help lists no operation"
[ "$(complete_words quendo-cli '')" = "$(sort <<<"$operations" | tr '\n' ' ')" ] \
    || fail "bash does not offer the operations of the help: $(complete_words quendo-cli '')"
for op in $operations; do
    grep -q "'$op:" "$prefix/share/zsh/site-functions/_quendo-cli" || fail "zsh does not offer $op"
    required=$(sed -n "s/^  $op  .*(richiede \(.*\))\$/\1/p" <<<"$cli_help" | grep -oE -- '-[a-z]' || true)
    for letter in $required; do
        long=$(sed -n "s/^  $letter, \(--[a-z]*\).*/\1/p" <<<"$cli_help")
        grep -qw -- "$long" <<<"$(complete_words quendo-cli "$op" -)" \
            || fail "bash does not offer $long after $op"
    done
done
registered=$(zsh -fc "fpath=($prefix/share/zsh/site-functions \$fpath); autoload -Uz compinit; compinit -u -d $PWD/dump; print -- \$_comps[quendo-cli] \$_comps[quendo]")
[ "$registered" = "_quendo-cli _quendo" ] || fail "zsh does not find the completion ($registered)"
echo "ok: installed under $prefix"
