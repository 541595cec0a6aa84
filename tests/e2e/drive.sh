#!/usr/bin/env bash
# Drives the built program in a real X server as a person would: keyboard access keys, typed
# answers, a check of the files it wrote, byte for byte, and of what its window shows, read
# as a screen reader reads it. Every wait is for a window, a file or a text, with a deadline.
#   drive.sh PROGRAM SCENARIO OUTDIR     (run under xvfb-run)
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
trap 'kill $pid $a11y $bus 2>/dev/null || true; rm -rf "$work"' EXIT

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

# Runs a command until it succeeds, for at most the given seconds; false if it never did.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# A session bus of this run's own, with the accessibility bus started on it before the
# program, so that the window tells what it shows as it would tell a screen reader.
dbus-daemon --session --fork --address="unix:path=$work/bus" --print-pid >"$work/bus.pid" 2>/dev/null \
    || fail "dbus-daemon could not start a session bus"
bus=$(cat "$work/bus.pid")
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || fail "the accessibility bus did not start"
# The accessibility bus's launcher, ended with the run's own bus.
a11y=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus 2>/dev/null \
    | awk '/uint32/ { print $2 }')
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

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

# Answers the open box titled exactly "Quendo" (a message or a prompt).
answer_box() {
    local id
    id=$(wait_window '^Quendo$')
    focus "$id" Quendo
    if [ -n "${1:-}" ]; then
        xdotool type --delay 20 "$1"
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

written() {
    [ -f "$1" ]
}

expect_bytes() {
    local file=$1 expected=$2
    poll 20 written "$file" || fail "$file was not written"
    cmp -s "$file" "$expected" || {
        od -c "$file" | head -20 >&2
        fail "$file differs from the expected bytes"
    }
}

"$program" &
pid=$!

answer_box "" "$scenario-welcome.png"
main_window >/dev/null

src="$work/dati.txt"
dest="$work/dati_New.txt"
expected="$work/expected.txt"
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
*)
    fail "unknown scenario"
    ;;
esac

import -window root "$out/$scenario.png"
cmp -s "$src" "$work/source.orig" || fail "the source was changed"
menu alt+f e
ended() {
    ! kill -0 "$pid" 2>/dev/null
}
poll 20 ended || fail "the program did not end"
set +e
wait "$pid"
status=$?
set -e
[ "$status" -eq 0 ] || fail "exit status $status"
echo "ok [$scenario]"
