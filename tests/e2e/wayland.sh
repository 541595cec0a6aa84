#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# The built program as a native client of a headless Wayland compositor, driven as a screen
# reader drives it: there is no way to send keys to a Wayland window from outside, so every
# button and menu item is pressed through its accessibility action. Checks the destination's
# bytes and the exit status. Skips (status 77) where the compositor cannot start.
#   wayland.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pid=""
bus=""
a11y=""
compositor=""
trap 'kill $pid $compositor $a11y $bus 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

fail() {
    echo "FAIL [wayland]: $*" >&2
    [ -z "$pid" ] || "$here/window_text.py" "$pid" tree >&2 2>/dev/null || true
    exit 1
}

skip() {
    echo "SKIP [wayland]: $*"
    exit 77
}

# shellcheck source=session.sh
. "$here/session.sh"

command -v weston >/dev/null || skip "weston is not installed"
compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-*.so" >/dev/null \
    || skip "Qt's Wayland platform (qt6-wayland) is not installed"

# Only the compositor of this run: no X server, no session's Wayland display.
unset DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=quendo --idle-time=0 >"$work/weston.log" 2>&1 &
compositor=$!
compositor_up() {
    [ -S "$XDG_RUNTIME_DIR/quendo" ] || { kill -0 "$compositor" 2>/dev/null || return 2; return 1; }
}
status=0
poll 20 compositor_up || status=$?
if [ "$status" -ne 0 ]; then
    skip "weston could not start: $(tail -n 3 "$work/weston.log" | tr '\n' ' ')"
fi
export WAYLAND_DISPLAY=quendo QT_QPA_PLATFORM=wayland

start_accessibility_bus

src="$work/dati.txt"
dest="$work/dati_New.txt"
printf 'uno\ndue\r\ntre' >"$src"
cp "$src" "$work/source.orig"
printf 'uno\r\ndue\r\r\ntre\r\n' >"$work/expected.txt"
# The client's side of the protocol, to tell that it made a window of its own on the
# compositor and was not shown some other way.
(cd "$work" && WAYLAND_DEBUG=client exec "$program" dati.txt) 2>"$work/client.log" &
pid=$!

press() {
    "$here/window_text.py" "$pid" do "$1" "$2" "$3" Press 2>/dev/null
}
shows() {
    [ "$("$here/window_text.py" "$pid" "$1" "$2" 2>/dev/null)" = "$3" ]
}

poll 30 press Quendo "push button" OK || fail "the welcome box was not there to answer"
poll 20 shows field 1 "\"$src\"" || fail "the window did not load $src"
poll 20 shows label -1 '"2 linee"' || fail "the window did not count the lines of $src"
press "Quendo 1.0" "menu item" "Unix >> Windows" || fail "Unix >> Windows could not be chosen"
written() {
    cmp -s "$dest" "$work/expected.txt"
}
poll 20 written || {
    od -c "$dest" 2>/dev/null | head -20 >&2
    fail "$dest does not hold the expected bytes"
}
cmp -s "$src" "$work/source.orig" || fail "the source was changed"
grep -q 'xdg_toplevel@[0-9]*\.set_title("Quendo 1.0")' "$work/client.log" \
    || fail "the program made no window of its own on the compositor"

# Esci ends the program at once, before its answer to the action can come back.
press "Quendo 1.0" "menu item" "Esci" || true
expect_success
echo "ok [wayland]"
