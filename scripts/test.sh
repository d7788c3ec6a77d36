#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the end-to-end tests on the real
# engine against the stand-in site (which the tests start on a free port) and the package test; then
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Arguments go to the first CTest run (for example -L unit); XYSC_SKIP_SANITIZERS=1 skips the second.
# Interrupted, or failing, it stops everything the tests started; a process the tests leave running is
# reported, and fails the run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${XYSC_BUILD_DIR:-$root/build}"

# Every process the tests start inherits this marker, and only they do: what this run started is told
# apart from the same programs run by anyone else on the machine, and it is found even where it left
# the test's session.
run_marker="XYSC_TEST_RUN=$$-$(date +%s%N)"

run_processes() {
    grep -slzxF "$run_marker" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true
}

# wait_for_run_processes SECONDS: waits until no process of the run is left; fails if one still is.
wait_for_run_processes() {
    local tenths=$(($1 * 10))
    for _ in $(seq "$tenths"); do
        [ -n "$(run_processes)" ] || return 0
        sleep 0.1
    done
    [ -z "$(run_processes)" ]
}

# show_run_processes TITLE
show_run_processes() {
    echo "$1" >&2
    ps -o pid=,args= -p "$(run_processes | paste -sd,)" >&2 || true
}

# Terminates what is left of the run and kills what is still there five seconds later.
stop_run_processes() {
    local pids
    pids="$(run_processes)"
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null || true
    wait_for_run_processes 5 && return 0
    show_run_processes "Killing what did not stop:"
    # shellcheck disable=SC2046
    kill -KILL $(run_processes) 2>/dev/null || true
}

report_left_processes() {
    wait_for_run_processes 5 && return 0
    show_run_processes "The tests left processes running:"
    return 1
}

interrupted=""
finish() {
    local status=$?
    trap - EXIT INT TERM HUP
    if [ -n "$interrupted" ]; then
        echo "Interrupted: stopping the tests." >&2
        stop_run_processes
    elif ! report_left_processes; then
        stop_run_processes
        [ "$status" -ne 0 ] || status=1
    fi
    exit "$status"
}
trap finish EXIT
trap 'interrupted=yes; exit 130' INT
trap 'interrupted=yes; exit 143' TERM
trap 'interrupted=yes; exit 129' HUP

# run_ctest CTEST_ARGUMENTS...
# CTest outlives an interrupt and starts the next test, and a terminal's interrupt would reach every test
# process at once; so CTest runs in a session of its own, which no signal from the terminal reaches, and
# the traps above stop it and everything it started.
run_ctest() {
    env "$run_marker" setsid --wait ctest --no-tests=error "$@" &
    wait $!
}

"$root/scripts/bootstrap.sh"

run_ctest --test-dir "$build" --output-on-failure --timeout 900 -j 2 "$@"

if [ "${XYSC_SKIP_SANITIZERS:-0}" != 1 ]; then
    cd "$root"
    cmake --preset sanitize >/dev/null
    cmake --build --preset sanitize
    run_ctest --preset sanitize
fi
