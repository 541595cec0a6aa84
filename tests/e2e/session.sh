# SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
# SPDX-License-Identifier: GPL-3.0-or-later

# What the end-to-end drivers share; sourced. The driver defines fail and the folder $work.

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
# program, so that the window tells what it shows as it would tell a screen reader. Sets bus
# and a11y to the two daemons' process ids, for the driver to end them.
start_accessibility_bus() {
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
}

program_ended() {
    ! kill -0 "$pid" 2>/dev/null
}

# Waits for the program, $pid started by the driver, to end, and fails unless it ended with
# status 0.
expect_success() {
    local status
    poll 20 program_ended || fail "the program did not end"
    set +e
    wait "$pid"
    status=$?
    set -e
    [ "$status" -eq 0 ] || fail "exit status $status"
}
