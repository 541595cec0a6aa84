#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# Drives the built program in a real X server as a person would: keyboard access keys, typed
# answers, a check of the files it wrote, byte for byte, and of what its window shows, read
# as a screen reader reads it. Every wait is for a window, a file or a text, with a deadline.
#   drive.sh PROGRAM SCENARIO OUTDIR     (run under xvfb-run)
# The drop scenarios drag with the program that QUENDO_DRAG_SOURCE names (drag_source.cpp).
set -euo pipefail

program=$1
scenario=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
work=$(mktemp -d)
pid=""
bus=""
a11y=""
wm=""
trap 'kill $pid $wm $a11y $bus $(cat "$work/drag.pids" 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

fail() {
    echo "FAIL [$scenario]: $*" >&2
    local w
    for w in $(xdotool search --all --onlyvisible --class '^Quendo$' 2>/dev/null); do
        echo "  window $w '$(xdotool getwindowname "$w" 2>/dev/null)'" >&2
    done
    echo "  focus on $(xdotool getwindowfocus 2>/dev/null)" >&2
    import -window root "$out/$scenario-failure.png" 2>/dev/null || true
    exit 1
}

# shellcheck source=session.sh
. "$here/session.sh"
start_accessibility_bus

found=""
# Looks once for a visible window of the program titled by the pattern.
find_window() {
    found=$(timeout 5 xdotool search --sync --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null \
        | tail -n 1) || true
    [ -n "$found" ]
}

# Waits for a visible window of the program whose title matches the pattern; prints its id.
# A search can fail outright when a window closes while it looks, so it is tried again.
wait_window() {
    poll 20 find_window "$1" || fail "no window titled '$1'"
    echo "$found"
}

closed() {
    ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable
}

# Waits until this window is unmapped or destroyed; the next box may carry the same title.
wait_closed() {
    poll 20 closed "$1" || fail "window $1 did not close"
}

focused() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

active() {
    "$here/window_text.py" "$pid" active "$1" 2>/dev/null
}

# Gives the window the keyboard, and waits until the program has taken it as its active
# window: keys that come before are not its shortcuts yet.
focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
    poll 10 focused "$1" || fail "window $1 did not take the focus"
    poll 10 active "$2" || fail "window '$2' did not become active"
}

# Looks once for the program's open popup menu: a visible window of its own that bypasses
# window management. A search by process misses menus; this X server has no other program.
find_menu() {
    local id
    found=""
    for id in $(xdotool search --all --onlyvisible --class '^Quendo$' 2>/dev/null); do
        if xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
            found=$id
            return 0
        fi
    done
    return 1
}

prompt_holds() {
    "$here/window_text.py" "$pid" prompt "$1" 2>/dev/null
}

# Types text into the open prompt and waits until its entry holds it. A character that the
# keyboard map lacks is typed through a key that is remapped for a moment, and a slow client can
# miss it: the entry is then emptied and the text typed again, each time more slowly.
type_into_prompt() {
    local delay
    for delay in 20 200 500; do
        xdotool type --delay "$delay" "$1"
        poll 5 prompt_holds "$1" && return 0
        xdotool key ctrl+a BackSpace
    done
    fail "the prompt did not take the text '$1'"
}

# Answers the open box titled exactly "Quendo" (a message or a prompt).
answer_box() {
    local id
    id=$(wait_window '^Quendo$')
    focus "$id" Quendo
    if [ -n "${1:-}" ]; then
        type_into_prompt "$1"
    fi
    [ -n "${2:-}" ] && import -window root "$out/$2" 2>/dev/null
    xdotool key Return
    wait_closed "$id"
}

main_window() {
    local id
    id=$(wait_window '^Quendo 1\.0$')
    focus "$id" "Quendo 1.0"
    echo "$id"
}

# Opens a menu by its access key and picks an item by its own; waits for the menu to open
# and to close again.
menu() {
    local popup
    main_window >/dev/null
    xdotool key "$1"
    poll 20 find_menu || fail "the menu of $1 did not open"
    popup=$found
    xdotool key "$2"
    wait_closed "$popup"
}

# Looks once for the open-file dialog: the program's visible window that is neither the main
# window nor one of its menus.
find_dialog() {
    local id name
    found=""
    for id in $(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        [ -n "$name" ] && [ "$name" != "Quendo 1.0" ] && [ "$name" != "Quendo" ] && found=$id
    done
    [ -n "$found" ]
}

choose_source() {
    local src=$1 dialog
    cp "$src" "$work/source.orig"
    menu alt+f n
    poll 20 find_dialog || fail "the open-file dialog did not open"
    dialog=$found
    echo "dialog: $(xdotool getwindowname "$dialog")"
    focus "$dialog" "$(xdotool getwindowname "$dialog")"
    xdotool key ctrl+a
    xdotool type --delay 20 "$src"
    xdotool key Return
    # On a busy machine the name's completion list can open late and take the Return itself:
    # the dialog is then still open with the whole name in its field, and one more Return opens.
    if ! poll 5 closed "$dialog"; then
        xdotool windowfocus --sync "$dialog" 2>/dev/null || true
        closed "$dialog" || xdotool key Return
    fi
    wait_closed "$dialog"
    main_window >/dev/null
}

# What the main window shows: the text of one field, view or label (1 the first, -1 the last),
# JSON-escaped, as the window's accessibility interface tells it.
shown() {
    "$here/window_text.py" "$pid" "$1" "$2" 2>/dev/null
}

shows() {
    [ "$(shown "$1" "$2")" = "$3" ]
}

# Waits until the window shows this text in that place.
expect_shown() {
    poll 20 shows "$1" "$2" "$3" || {
        "$here/window_text.py" "$pid" >&2 || true
        fail "$1 $2 shows $(shown "$1" "$2"), not $3"
    }
}

focused_on() {
    [ "$("$here/window_text.py" "$pid" focused 2>/dev/null)" = "$1" ]
}

# Waits until the control of that accessible name has the keyboard focus.
expect_focused() {
    poll 10 focused_on "$1" \
        || fail "the focus is on '$("$here/window_text.py" "$pid" focused 2>/dev/null)', not '$1'"
}

written() {
    [ -f "$1" ]
}

# A large source of CR LF lines, so that a run lasts long against the window's answers and
# the keys typed meanwhile: $lines lines of about 40 bytes.
lines=1000000
large_source() {
    awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++) printf "riga %d alfa beta gamma delta\r\n", i }' >"$1"
}

# The pinger, on the main window: it sends the desktop's ping every 5 ms and reports, for a
# phase, its length and the longest the window left a ping waiting (see bench/window_pinger).
start_pinger() {
    [ -x "${PINGER:-}" ] || fail "no pinger (PINGER)"
    coproc pinger { exec "$PINGER" "$1"; }
}
tell_pinger() {
    echo "$1" >&"${pinger[1]}"
}
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}
# Reads the pinger's report of the phase into seconds, longest_ms and maps.
read_phase() {
    local line
    read -r -t 60 line <&"${pinger[0]}" || fail "the phase did not end"
    echo "phase: $line"
    eval "$(echo "$line" | tr ' ' '\n' | grep -E '^(seconds|longest_ms|maps)=[0-9.]+$')"
}
# The window answered within a third of the phase, and the key typed at key_ms (after the
# phase began at begin_ms) came before its end.
expect_answering() {
    awk -v s="$seconds" -v g="$longest_ms" 'BEGIN { exit !(g < s * 1000 / 3) }' \
        || fail "the window went $longest_ms ms without answering in a phase of $seconds s"
    awk -v s="$seconds" -v k=$((key_ms - begin_ms)) 'BEGIN { exit !(k < s * 1000) }' \
        || fail "the key came $((key_ms - begin_ms)) ms into a phase of $seconds s, too late to tell"
}

expect_bytes() {
    local file=$1 expected=$2
    poll 20 written "$file" || fail "$file was not written"
    cmp -s "$file" "$expected" || {
        od -c "$file" | head -20 >&2
        fail "$file differs from the expected bytes"
    }
}

dragging() {
    grep -q '^trascina$' "$work/drag.out"
}

# True once the window under the pointer has offered to copy; else moves the pointer a pixel,
# so that the window is asked again.
offered_copy() {
    grep -q '^offre copia$' "$work/drag.out" && return 0
    nudge=$((1 - nudge))
    xdotool mousemove $((X + 360 + nudge)) $((Y + 120))
    return 1
}

answered() {
    grep -qvE '^(trascina|offre .*)$' "$work/drag.out"
}

# Drags FILE from a stand-in file manager onto the main window and drops it on the source
# view; prints what the window answered (copia, rifiutato, ...). The stand-in stays open, as
# a file manager does: the window may still ask it about the drag once it is over.
drop_file() {
    local file=$1 window source drag_pid step
    window=$(main_window)
    "$QUENDO_DRAG_SOURCE" "$file" >"$work/drag.out" &
    drag_pid=$!
    echo "$drag_pid" >>"$work/drag.pids"
    source=$(timeout 20 xdotool search --sync --all --onlyvisible --pid "$drag_pid" --name '.' \
        2>/dev/null | tail -n 1) || true
    [ -n "$source" ] || fail "the drag source did not open"
    eval "$(xdotool getwindowgeometry --shell "$source")"
    xdotool mousemove --sync $((X + 60)) $((Y + 40)) mousedown 1
    poll 20 dragging || fail "the drag did not begin"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # Over the window in steps, as a hand moves; a refusal offers nothing, so the wait for an
    # offer is short.
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((X + 360 * step / 8)) $((Y + 120 * step / 8))
    done
    nudge=0
    poll 3 offered_copy || true
    xdotool mouseup 1
    poll 20 answered || fail "the drag did not end"
    grep -vE '^(trascina|offre .*)$' "$work/drag.out"
}

src="$work/dati.txt"
dest="$work/dati_New.txt"
expected="$work/expected.txt"

wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The placed scenario runs under a window manager, which puts a frame with a title bar
# around the window, as a desktop does.
if [ "$scenario" = placed ]; then
    command -v openbox >/dev/null || fail "no window manager (openbox)"
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm=$!
    poll 20 wm_running || fail "the window manager did not start"
fi

# The picture of the main window, once two in a row are the same.
window_picture() {
    local window
    window=$(main_window)
    import -window "$window" "$work/shot.png"
    settled() {
        import -window "$window" "$out/$1"
        cmp -s "$work/shot.png" "$out/$1" && return 0
        cp "$out/$1" "$work/shot.png"
        return 1
    }
    poll 10 settled "$1" || fail "the window did not settle for its picture"
}

# Notes written on a Unix system: LF line ends, accented letters in UTF-8.
notes=(
    'Gita al lago, sabato 14'
    ''
    'Partenza alle 8 dalla piazza della stazione.'
    "Portare il pranzo, l'acqua e una giacca per la pioggia."
    'Al ritorno ci fermiamo in paese, se il tempo è bello.'
    'Chi non può venire avvisi Marta entro giovedì.'
)

# The program starts as from a launcher, or (given ...) on a file named from its folder.
case "$scenario" in
given) printf 'prima riga\r\nseconda riga\nancora la seconda\r\nterza \xe8\r\n' >"$src" ;;
given_unix) printf '%s\n' "${notes[@]}" >"$src" ;;
esac
case "$scenario" in
given | given_unix)
    cp "$src" "$work/source.orig"
    (cd "$work" && exec "$program" dati.txt) &
    ;;
given_missing) (cd "$work" && exec "$program" nessuno.txt) & ;;
given_not_utf8 | given_not_utf8_beside)
    # A name whose bytes are not UTF-8, and (beside) the name that its text reads as: U+FFFD
    # where the byte is.
    src=$(printf '%s/caf\xe9.txt' "$work")
    printf 'vero\r\n' >"$src"
    cp "$src" "$work/source.orig"
    [ "$scenario" = given_not_utf8 ] || printf 'sostituto\r\n' >"$work/caf$(printf '\xef\xbf\xbd').txt"
    (cd "$work" && exec "$program" "$(printf 'caf\xe9.txt')") &
    ;;
*) "$program" & ;;
esac
pid=$!

answer_box "" "$scenario-welcome.png"
# A file that cannot be opened gives its message over the window first.
case "$scenario" in
given_missing | given_not_utf8*) ;;
*) main_window >/dev/null ;;
esac

case "$scenario" in
load)
    # A byte beyond ASCII shows as its code-page character.
    printf 'prima riga\r\nseconda riga\r\nterza \xe8\r\n' >"$src"
    choose_source "$src"
    # The line count in the last status panel, the source in the first view, each line as
    # read with the line end the view gives it.
    expect_shown label -1 '"3 linee"'
    expect_shown view 1 '"prima riga\r\nseconda riga\r\nterza è\r\n"'
    expect_shown field 1 "\"$src\""
    expect_shown field 2 "\"$dest\""
    import -window root "$out/$scenario-loaded.png"
    # After a run the dialog opens again, and another file chosen in it is loaded.
    menu alt+t u
    printf 'prima riga\r\r\nseconda riga\r\r\nterza \xe8\r\r\n\r\n' >"$expected"
    expect_bytes "$dest" "$expected"
    printf 'altro\r\n' >"$src"
    choose_source "$src"
    expect_shown label -1 '"1 linee"'
    expect_shown view 1 '"altro\r\n"'
    kill -0 "$pid" || fail "the program ended"
    ;;
unix)
    printf 'uno\ndue\r\ntre' >"$src"
    printf 'uno\r\ndue\r\r\ntre\r\n' >"$expected"
    choose_source "$src"
    menu alt+t u
    expect_bytes "$dest" "$expected"
    ;;
ascii)
    printf 'a;b;c;' >"$src"
    printf 'a\r\nb\r\nc\r\n\r\n' >"$expected"
    choose_source "$src"
    menu alt+t a
    answer_box ";" "$scenario-prompt.png"
    expect_bytes "$dest" "$expected"
    ;;
fixlen)
    printf 'abcdefg' >"$src"
    printf '\r\nab\r\ncd\r\nef\r\ng\r\n' >"$expected"
    choose_source "$src"
    menu alt+t l
    answer_box "3" "$scenario-prompt.png"
    expect_bytes "$dest" "$expected"
    ;;
replace)
    printf 'AaA\r\ncasa\r\nnulla\r\n' >"$src"
    printf 'AbA\r\ncbsb\r\nnullb\r\n' >"$expected"
    choose_source "$src"
    menu alt+u t
    answer_box "a"
    answer_box "b"
    answer_box "" "$scenario-message.png"
    expect_bytes "$dest" "$expected"
    ;;
number)
    printf 'a\r\nb\r\n' >"$src"
    printf '1:\ta\r\n\r\n2:\tb\r\n\r\n' >"$expected"
    choose_source "$src"
    menu alt+u n
    answer_box "" "$scenario-message.png"
    expect_bytes "$dest" "$expected"
    ;;
utf8)
    # A UTF-8 source shows its characters, and an accented find text typed at the prompt
    # finds both cases of its letter and replaces only the one typed.
    printf 'Citt\xc3\xa0\r\n\xc3\xa8 cos\xc3\xac\r\n\xc3\x88 vero\r\nnulla\r\n' >"$src"
    printf 'Citt\xc3\xa0\r\ne cos\xc3\xac\r\n\xc3\x88 vero\r\nnulla\r\n' >"$expected"
    choose_source "$src"
    expect_shown label -1 '"4 linee"'
    expect_shown view 1 '"Città\r\nè così\r\nÈ vero\r\nnulla\r\n"'
    import -window root "$out/$scenario-loaded.png"
    menu alt+u t
    answer_box "è" "$scenario-find.png"
    answer_box "e"
    answer_box "" "$scenario-message.png"
    expect_bytes "$dest" "$expected"
    expect_shown view 2 '"Città\r\ne così\r\nÈ vero\r\nnulla\r\n"'
    ;;
utf16)
    # A UTF-16 LE export, tab-separated with CR LF and its mark: shown as characters, an
    # accented replacement typed at the prompt, the destination UTF-16 LE again with its mark.
    text='Nome\tCitta\r\nAnna\tPerugia\r\nEnzo\tRoma\r\n'
    { printf '\xff\xfe'; printf "$text" | iconv -f UTF-8 -t UTF-16LE; } >"$src"
    choose_source "$src"
    expect_shown label -1 '"3 linee"'
    expect_shown view 1 '"Nome\tCitta\r\nAnna\tPerugia\r\nEnzo\tRoma\r\n"'
    import -window root "$out/$scenario-loaded.png"
    menu alt+u t
    answer_box "e"
    answer_box "è" "$scenario-replacement.png"
    answer_box "" "$scenario-message.png"
    wanted='Nom\xc3\xa8\tCitta\r\nAnna\tP\xc3\xa8rugia\r\nEnzo\tRoma\r\n'
    { printf '\xff\xfe'; printf "$wanted" | iconv -f UTF-8 -t UTF-16LE; } >"$expected"
    expect_bytes "$dest" "$expected"
    # And it decodes: the mark, then the text with the replacement.
    [ "$(tail -c +3 "$dest" | iconv -f UTF-16LE -t UTF-8)" = "$(printf "$wanted")" ] \
        || fail "the destination does not decode to the replaced text"
    ;;
given)
    # Loaded at once, without the dialog, and named by its full path.
    expect_shown label -1 '"3 linee"'
    expect_shown field 1 "\"$src\""
    expect_shown field 2 "\"$dest\""
    printf 'prima riga\r\r\nseconda riga\r\nancora la seconda\r\r\nterza \xe8\r\r\n\r\n' >"$expected"
    menu alt+t u
    expect_bytes "$dest" "$expected"
    expect_shown view 2 '"prima riga\r\r\nseconda riga\r\nancora la seconda\r\r\nterza è\r\r\n"'
    window_picture window-loaded.png
    ;;
given_unix)
    # LF ends no line: the notes load as one line, and Unix >> Windows makes them lines that
    # read as they were written. The picture is the one the README shows.
    expect_shown label -1 '"1 linee"'
    expect_shown view 1 "\"$(printf '%s\\n' "${notes[@]}")\\r\\n\""
    printf '%s\r\n' "${notes[@]}" "" >"$expected"
    menu alt+t u
    expect_bytes "$dest" "$expected"
    expect_shown view 2 "\"$(printf '%s\\r\\n' "${notes[@]}")\""
    window_picture given_unix-window.png
    ;;
given_missing)
    # The message of a file that cannot be opened, then the window as after that choice.
    answer_box "" "$scenario-message.png"
    expect_shown field 1 "\"$work/nessuno.txt\""
    printf 'uno\n' >"$src"
    printf 'uno\r\n\r\n' >"$expected"
    choose_source "$src"
    menu alt+t u
    expect_bytes "$dest" "$expected"
    ;;
given_not_utf8 | given_not_utf8_beside)
    # Refused with its name as the messages show bytes that are no part of a character; no
    # other file is loaded and nothing is written.
    box_says() {
        "$here/window_text.py" "$pid" box "$1" 2>/dev/null
    }
    poll 20 box_says "«$work/caf\xE9.txt» non è in UTF-8" || fail "no message naming caf\\xE9.txt"
    answer_box "" "$scenario-message.png"
    expect_shown view 1 '""'
    import -window root "$out/$scenario-refused.png"
    ! ls "$work" | grep -q _New || fail "a destination was written: $(ls "$work")"
    ;;
drop)
    printf 'dati\r\n' >"$src"
    cp "$src" "$work/source.orig"
    printf 'altro\r\n' >"$work/altro.txt"
    answer=$(drop_file "$src")
    [ "$answer" = copia ] || fail "the drop was answered '$answer', not taken as a copy"
    expect_shown label -1 '"1 linee"'
    expect_shown field 1 "\"$src\""
    import -window root "$out/$scenario-loaded.png"
    # Now New is greyed: a second file is refused and the first stays the source.
    answer=$(drop_file "$work/altro.txt")
    [ "$answer" = rifiutato ] || fail "a drop while New is greyed was answered '$answer'"
    expect_shown field 1 "\"$src\""
    printf 'dati\r\r\n\r\n' >"$expected"
    menu alt+t u
    expect_bytes "$dest" "$expected"
    cmp -s "$work/altro.txt" <(printf 'altro\r\n') || fail "the refused file was changed"
    ;;
answers_load)
    # During the load the window answers: the phase lasts from the dialog's answer to the
    # Filtri menu, greyed during the load, opening by its access key typed meanwhile (given
    # again while the menu has not opened: a key that comes with the window's activation can
    # miss it, as it always could). The view then shows the whole source.
    large_source "$src"
    main=$(main_window)
    start_pinger "$main"
    # The pointer rests away from the window: no tooltip comes and goes during the load.
    xdotool mousemove 1270 1010
    cp "$src" "$work/source.orig"
    menu alt+f n
    poll 20 find_dialog || fail "the open-file dialog did not open"
    dialog=$found
    focus "$dialog" "$(xdotool getwindowname "$dialog")"
    xdotool key ctrl+a
    xdotool type --delay 20 "$src"
    tell_pinger begin
    begin_ms=$(now_ms)
    xdotool key Return
    # The dialog closes as the load begins.
    wait_closed "$dialog"
    xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
    tell_pinger mark
    xdotool key alt+t
    key_ms=$(now_ms)
    tell_pinger end-on-map
    line=""
    for _ in $(seq 40); do
        read -r -t 0.5 line <&"${pinger[0]}" && break
        xdotool key alt+t
    done
    [ -n "$line" ] || fail "the Filtri menu did not open after the load"
    echo "phase: $line"
    eval "$(echo "$line" | tr ' ' '\n' | grep -E '^(seconds|longest_ms|maps)=[0-9.]+$')"
    expect_answering
    xdotool key Escape
    expect_shown label -1 "\"$lines linee\""
    ;;
answers_unix)
    # During Unix >> Windows the window answers, and a key typed meanwhile waits for the end
    # of the run: no menu opens while it lasts, the Filtri menu opens after it.
    large_source "$src"
    { sed 's/$/\r/' "$src"; printf '\r\n'; } >"$expected"
    choose_source "$src"
    expect_shown label -1 "\"$lines linee\""
    main=$(main_window)
    start_pinger "$main"
    # The pointer rests on the progress bar, where the busy pointer shows during the run.
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --sync --window "$main" 368 $((HEIGHT - 34))
    tell_pinger idle
    menu alt+t u
    tell_pinger begin
    tell_pinger end-on-idle
    begin_ms=$(now_ms)
    xdotool key alt+t
    key_ms=$(now_ms)
    read_phase
    expect_answering
    [ "$maps" -eq 0 ] || fail "a menu opened during the run"
    poll 20 find_menu || fail "the Filtri menu did not open after the run"
    xdotool key Escape
    expect_bytes "$dest" "$expected"
    ;;
tree)
    # What a screen reader finds in the window: each control's role and Italian name, the
    # ruler as one picture told in words, every menu item with its access key.
    printf 'uno\r\n' >"$src"
    cp "$src" "$work/source.orig"
    cat >"$work/tree.expected" <<EOF
frame "Quendo 1.0"
  panel "File di origine e di destinazione"
    text "Percorso del file di origine"
    text "File originario" [File originario]
      scroll bar "Scorrimento orizzontale"
      scroll bar "Scorrimento verticale"
    image "Righello delle colonne" [Numera le colonne dei riquadri dei file da 1 a 90, di dieci in dieci]
    text "Percorso del file di destinazione"
    text "File generato" [File generato]
      scroll bar "Scorrimento orizzontale"
      scroll bar "Scorrimento verticale"
  panel "Stato"
    progress bar "Avanzamento dell'operazione"
  status bar "Barra di stato"
    label "Home dir: $(dirname "$program")" [Cartella del programma ed esito dell'ultima operazione]
    label "Filtri per file di testo" [Funzione del programma]
    label "Line:" [Numero di linee del file di origine]
  menu bar "Barra dei menu"
    menu item "File" Alt+F
      popup menu "File"
        menu item "Nuovo" Alt+N
        separator ""
        menu item "Esci" Alt+E
    menu item "Filtri" Alt+t
      popup menu "Filtri"
        menu item "Codice ASCII di fine riga" Alt+A
        menu item "Righe a lunghezza fissa" Alt+l
        menu item "Unix >> Windows" Alt+U
    menu item "Utility" Alt+U
      popup menu "Utility"
        menu item "Trova e sostituisci" Alt+T
        menu item "Dividi in più files"
        menu item "Inserisci numeri di riga" Alt+n
    menu item "Stop" Alt+S
EOF
    "$here/window_text.py" "$pid" tree >"$work/tree.txt" || fail "the accessibility tree could not be read"
    diff -u "$work/tree.expected" "$work/tree.txt" >&2 || fail "the accessibility tree differs"
    ;;
keys)
    # Everything by keys alone: New by its access key, the file dialog, Tab from the source
    # view to the destination field and back, a new destination typed, Unix >> Windows and
    # find and replace by their access keys, the prompts and the message answered.
    printf 'uno\ncasa\r\n' >"$src"
    other="$work/altra destinazione.txt"
    printf 'uno\r\ncasa\r\r\n\r\nuno\ncbsb\r\n' >"$expected"
    choose_source "$src"
    expect_focused "File originario"
    xdotool key Tab
    expect_focused "Percorso del file di destinazione"
    xdotool key shift+Tab
    expect_focused "File originario"
    xdotool key Tab
    expect_focused "Percorso del file di destinazione"
    # No Tab went into the source view.
    expect_shown view 1 '"uno\ncasa\r\n"'
    xdotool key ctrl+a
    xdotool type --delay 20 "$other"
    expect_shown field 2 "\"$other\""
    menu alt+t u
    poll 20 written "$other" || fail "$other was not written"
    menu alt+u t
    answer_box "a"
    answer_box "b"
    answer_box "" "$scenario-message.png"
    expect_bytes "$other" "$expected"
    [ ! -e "$dest" ] || fail "the proposed destination was written too"
    ;;
placed)
    # On a screen too small for it (run with QT_SCALE_FACTOR=2 on 800 x 600) the window's
    # frame, title bar and borders included, lies on the screen, not only its client area.
    main=$(main_window)
    eval "$(xwininfo -root | awk '/Width:/ { print "screen_w=" $2 } /Height:/ { print "screen_h=" $2 }')"
    frame_on_screen() {
        local info extents left right top bottom x y w h
        info=$(xwininfo -id "$main")
        x=$(echo "$info" | awk '/Absolute upper-left X:/ { print $4 }')
        y=$(echo "$info" | awk '/Absolute upper-left Y:/ { print $4 }')
        w=$(echo "$info" | awk '/Width:/ { print $2 }')
        h=$(echo "$info" | awk '/Height:/ { print $2 }')
        extents=$(xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
        [ -n "$extents" ] || return 1
        read -r left right top bottom <<<"$extents"
        frame="$((x - left)),$((y - top)) $((w + left + right))x$((h + top + bottom))"
        [ "$top" -gt 0 ] && [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] \
            && [ $((x + w + right)) -le "$screen_w" ] && [ $((y + h + bottom)) -le "$screen_h" ]
    }
    frame=""
    poll 10 frame_on_screen || fail "the frame at $frame lies off the screen of ${screen_w}x$screen_h"
    echo "frame: $frame on ${screen_w}x$screen_h"
    printf 'uno\n' >"$src"
    printf 'uno\r\n\r\n' >"$expected"
    choose_source "$src"
    menu alt+t u
    expect_bytes "$dest" "$expected"
    ;;
*)
    fail "unknown scenario"
    ;;
esac

import -window root "$out/$scenario.png"
cmp -s "$src" "$work/source.orig" || fail "the source was changed"
menu alt+f e
expect_success
echo "ok [$scenario]"
