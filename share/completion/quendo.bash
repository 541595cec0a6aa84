# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# bash completion for quendo: the file to open in the window.

_quendo()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-h --help -V --version" -- "$cur"))
    elif declare -F _filedir >/dev/null; then
        # As ls completes them: a name with spaces stays one word.
        _filedir
    else
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _quendo quendo
