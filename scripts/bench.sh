#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmarks, printing their figures.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
XYSC_BUILD_TYPE="${XYSC_BUILD_TYPE:-RelWithDebInfo}" "$root/scripts/bootstrap.sh"
build="${XYSC_BUILD_DIR:-$root/build}"

echo "Per-event cost of the right-click filter and per-tick cost of the betting poll:"
QT_QPA_PLATFORM=offscreen "$build/bench/xysc_micro_benchmarks" --benchmark_min_time=0.2
