# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# bash completion for quendo-cli: the operation first, then its options and the source files.

# File names as ls completes them: each one word, spaces and all, quoted by the shell. Without
# bash-completion loaded, the names of compgen one a line.
_quendo_cli_files()
{
    if declare -F _filedir >/dev/null; then
        _filedir
    else
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

_quendo_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # The value of an option: a file for -o, nothing to offer for typed texts and numbers.
    case $prev in
    -o | --output)
        _quendo_cli_files
        return
        ;;
    -e | --encoding)
        COMPREPLY=($(compgen -W "auto utf-8 windows-1252" -- "$cur"))
        return
        ;;
    -j | --jobs)
        COMPREPLY=($(compgen -W "$(nproc 2>/dev/null)" -- "$cur"))
        return
        ;;
    -t | --terminator | -n | --length | -f | --find | -r | --replace)
        return
        ;;
    esac

    # The operation is the first word that is not an option or an option's value.
    local i word operation= ended=
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -z $ended && $word == -- ]]; then
            ended=1
        elif [[ -z $ended && $word == -* ]]; then
            case $word in
            -o | --output | -e | --encoding | -j | --jobs | -t | --terminator | -n | --length | -f | --find | -r | --replace)
                ((i++)) ;;
            esac
        else
            operation=$word
            break
        fi
    done

    if [[ -z $ended && $cur == -* ]]; then
        local options="-o --output -e --encoding --truncate -q --quiet -j --jobs -h --help -V --version"
        case $operation in
        ascii) options+=" -t --terminator" ;;
        fixlen) options+=" -n --length" ;;
        replace) options+=" -f --find -r --replace" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ -z $operation ]]; then
        COMPREPLY=($(compgen -W "unix ascii fixlen replace number" -- "$cur"))
    else
        _quendo_cli_files
    fi
}
complete -F _quendo_cli quendo-cli
