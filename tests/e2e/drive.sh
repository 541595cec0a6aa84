#!/usr/bin/env bash
# Drives the built program in a real X server as a person would: keyboard access keys, typed
# answers, and a check of the files it wrote, byte for byte.
#   drive.sh PROGRAM SCENARIO OUTDIR     (run under xvfb-run)
set -euo pipefail

program=$1
scenario=$2
out=$3
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

fail() {
    echo "FAIL [$scenario]: $*" >&2
    import -window root "$out/$scenario-failure.png" 2>/dev/null || true
    exit 1
}

# Waits for a visible window of the program whose title matches the pattern; prints its id.
# A search can fail outright when a window closes while it looks, so it is tried again.
wait_window() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | tail -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no window titled '$1'"
}

# Waits until this window is unmapped or destroyed; the next box may carry the same title.
wait_closed() {
    for _ in $(seq 200); do
        xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
        sleep 0.05
    done
    fail "window $1 did not close"
}

focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.2
}

# Answers the open box titled exactly "Quendo" (a message or a prompt).
answer_box() {
    local id
    id=$(wait_window '^Quendo$')
    focus "$id"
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
    focus "$id"
    echo "$id"
}

choose_source() {
    local src=$1 dialog
    cp "$src" "$work/source.orig"
    main_window >/dev/null
    xdotool key alt+f
    sleep 0.3
    xdotool key n
    # The open-file dialog: the program's visible window that is neither the main window nor
    # one of its menus.
    dialog=""
    for _ in $(seq 200); do
        for id in $(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null); do
            name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
            [ -n "$name" ] && [ "$name" != "Quendo 1.0" ] && dialog=$id
        done
        [ -n "$dialog" ] && break
        sleep 0.05
    done
    [ -n "$dialog" ] || fail "the open-file dialog did not open"
    echo "dialog: $(xdotool getwindowname "$dialog")"
    focus "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 20 "$src"
    xdotool key Return
    wait_closed "$dialog"
    main_window >/dev/null
}

menu() {
    main_window >/dev/null
    xdotool key "$1"
    sleep 0.3
    xdotool key "$2"
}

expect_bytes() {
    local file=$1 expected=$2
    for _ in $(seq 200); do
        [ -f "$file" ] && break
        sleep 0.05
    done
    [ -f "$file" ] || fail "$file was not written"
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
    printf 'prima riga\r\nseconda riga\r\nterza\r\n' >"$src"
    choose_source "$src"
    sleep 0.5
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
*)
    fail "unknown scenario"
    ;;
esac

import -window root "$out/$scenario.png"
cmp -s "$src" "$work/source.orig" || fail "the source was changed"
menu alt+f e
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
set +e
wait "$pid"
status=$?
set -e
[ "$status" -eq 0 ] || fail "exit status $status"
echo "ok [$scenario]"
