#!/usr/bin/env bash
# Runs an end-to-end test program on the X11 platform plugin, as users run the viewer, under a virtual
# X server (Xvfb) of its own that starts and stops with it. Qt keeps its default event dispatcher.
# Interrupted or terminated, it stops the X server, the test program and the engine's processes.
# The X server takes a display number no other server holds (-displayfd), so tests run side by side.
set -euo pipefail

# Listing the tests starts no application and needs no display.
for argument in "$@"; do
    if [ "$argument" = --gtest_list_tests ]; then
        exec "$@"
    fi
done

export QT_QPA_PLATFORM=xcb
unset QT_NO_GLIB
# Xvfb has no GPU: OpenGL is Mesa's software rasterizer. Drawing on the caller's thread rather than on
# threads of its own costs less CPU with another test beside this one on the same cores; what is drawn
# is the same.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
# The engine refuses to start as root with its sandbox on; nowhere else is it turned off.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# Within the test's session (below): the X server, then the test program on it.
if [ -n "${XYSC_X11_SCRATCH:-}" ]; then
    scratch="$XYSC_X11_SCRATCH"
    unset XYSC_X11_SCRATCH XAUTHORITY
    source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"
    start_virtual_display "$scratch" 1280x1024x24
    export DISPLAY="$VIRTUAL_DISPLAY"
    status=0
    "$@" || status=$?
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    exit "$status"
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/xysc-x11.XXXXXX")"
session=""

# Whether a process of the test's session still runs. Those whose parent has gone wait as zombies
# until the system reaps them, which may take a while: they no longer count.
session_runs() {
    ps -o stat= -s "$session" | grep -qv '^Z'
}

# Terminates every process of the test's session, and kills those still there five seconds later.
stop_session() {
    [ -n "$session" ] || return 0
    pkill -TERM -s "$session" 2>/dev/null || true
    for _ in $(seq 50); do
        session_runs || return 0
        sleep 0.1
    done
    pkill -KILL -s "$session" 2>/dev/null || true
}

interrupted() {
    local status="$1"
    trap - INT TERM HUP
    stop_session
    exit "$status"
}

trap 'rm -rf "$scratch"' EXIT
trap 'interrupted 130' INT
trap 'interrupted 143' TERM
trap 'interrupted 129' HUP

# The test runs in a session of its own, so that a signal stops all of it from here: the X server and
# the engine's processes, which the test program does not wait for. Being a background child of a shell
# without job control, setsid needs no fork and the session is the one of $!.
XYSC_X11_SCRATCH="$scratch" setsid "$0" "$@" &
session=$!
status=0
wait "$session" || status=$?
exit "$status"
