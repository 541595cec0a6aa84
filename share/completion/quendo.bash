# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# bash completion for quendo: the file to open in the window.

_quendo()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "-h --help -V --version" -- "$cur"))
    else
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _quendo quendo
