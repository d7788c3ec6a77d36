#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the fast unit tests, then the end-to-end
# tests on the real engine against the stand-in site (which the tests start on a free port).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/bootstrap.sh"
build="${XYSC_BUILD_DIR:-$root/build}"

cd "$build"
ctest --output-on-failure --timeout 900 -j 2 "$@"
