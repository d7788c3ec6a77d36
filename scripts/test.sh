#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the end-to-end tests on the real
# engine against the stand-in site (which the tests start on a free port) and the package test; then
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Arguments go to the first CTest run (for example -L unit); XYSC_SKIP_SANITIZERS=1 skips the second.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/bootstrap.sh"
build="${XYSC_BUILD_DIR:-$root/build}"

(cd "$build" && ctest --output-on-failure --timeout 900 -j 2 "$@")

if [ "${XYSC_SKIP_SANITIZERS:-0}" != 1 ]; then
    cd "$root"
    cmake --preset sanitize >/dev/null
    cmake --build --preset sanitize
    ctest --preset sanitize
fi
