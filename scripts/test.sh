#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the end-to-end tests on the real
# engine against the stand-in site (which the tests start on a free port) and the package test; then
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Arguments go to the first CTest run (for example -L unit); XYSC_SKIP_SANITIZERS=1 skips the second.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/bootstrap.sh"
build="${XYSC_BUILD_DIR:-$root/build}"

# Processes the tests start: none may outlive them.
started_processes() {
    for name in Xvfb xvfb-run xysc-viewer QtWebEngineProc xysc-standin-si xysc_e2e_tests; do
        pgrep -x "$name" || true
    done | sort
}
before="$(started_processes)"

(cd "$build" && ctest --output-on-failure --timeout 900 -j 2 "$@")

if [ "${XYSC_SKIP_SANITIZERS:-0}" != 1 ]; then
    cd "$root"
    cmake --preset sanitize >/dev/null
    cmake --build --preset sanitize
    ctest --preset sanitize
fi

sleep 2
left="$(comm -13 <(echo "$before") <(started_processes))"
if [ -n "$left" ]; then
    echo "The tests left processes running:" >&2
    ps -o pid=,args= -p "$(echo $left | tr ' ' ',')" >&2 || true
    exit 1
fi
