#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmarks, printing each figure beside a baseline
# measured in the same run: a bare Qt WebEngine program doing the same work. No figure is asserted.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/bootstrap.sh"
build="${XYSC_BUILD_DIR:-$root/build}"
runs="${XYSC_BENCH_RUNS:-5}"
idle_seconds="${XYSC_BENCH_IDLE_SECONDS:-30}"
reloads="${XYSC_BENCH_RELOADS:-1000}"

source "$root/scripts/standin-site.sh"
work="$(mktemp -d)"
STANDIN_PID=""
trap '[ -z "$STANDIN_PID" ] || kill "$STANDIN_PID" 2>/dev/null; rm -rf "$work"' EXIT
start_standin_site "$build" "$work/site.log" --everyone-signed-in
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# Runs a program with an empty profile of its own and prints the value of one figure it reports.
figure() { # name program args...
    local name="$1"; shift
    local home; home="$(mktemp -d -p "$work")"
    HOME="$home" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" timeout 300 "$@" 2>/dev/null \
        | awk -v name="$name" '$1 == name { print $2 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

viewer="$build/bench/xysc-timed-viewer"
baseline="$build/bench/xysc-baseline-viewer"

for _ in $(seq "$runs"); do figure player-ms "$viewer" --time-to-player; done >"$work/viewer-start"
for _ in $(seq "$runs"); do figure player-ms "$baseline" --time-to-player; done >"$work/baseline-start"
viewer_start="$(median <"$work/viewer-start")"
baseline_start="$(median <"$work/baseline-start")"

home="$(mktemp -d -p "$work")"
HOME="$home" timeout 300 "$viewer" --idle "$idle_seconds" 2>/dev/null >"$work/viewer-idle" || true
home="$(mktemp -d -p "$work")"
HOME="$home" timeout 300 "$baseline" --idle "$idle_seconds" 2>/dev/null >"$work/baseline-idle" || true
get() { awk -v name="$2" '$1 == name { print $2 }' "$1"; }

soak_growth="$(figure soak-pss-growth-kb "$viewer" --soak "$reloads")"

own_v="$(get "$work/viewer-idle" idle-cpu-own-seconds)"; own_b="$(get "$work/baseline-idle" idle-cpu-own-seconds)"
all_v="$(get "$work/viewer-idle" idle-cpu-all-seconds)"; all_b="$(get "$work/baseline-idle" idle-cpu-all-seconds)"
pss_v="$(get "$work/viewer-idle" pss-kb)"; pss_b="$(get "$work/baseline-idle" pss-kb)"

printf '\n| Figure | Viewer | Baseline | Ratio | Goal |\n|---|---|---|---|---|\n'
printf '| Time to player, median of %s cold starts (ms) | %s | %s | %s | ratio at most 1.10 |\n' \
    "$runs" "$viewer_start" "$baseline_start" "$(ratio "$viewer_start" "$baseline_start")"
printf '| Idle CPU over %s s, main process (%% of one core) | %s | %s | - | within 0.2 of the baseline |\n' \
    "$idle_seconds" "$(awk -v c="$own_v" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * c / s }')" \
    "$(awk -v c="$own_b" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * c / s }')"
printf '| Idle CPU over %s s, all processes (%% of one core) | %s | %s | %s | - |\n' \
    "$idle_seconds" "$(awk -v c="$all_v" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * c / s }')" \
    "$(awk -v c="$all_b" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * c / s }')" "$(ratio "$all_v" "$all_b")"
printf '| Memory, total PSS (MB) | %s | %s | %s | ratio at most 1.05 |\n' \
    "$(awk -v k="$pss_v" 'BEGIN { printf "%.1f", k / 1024 }')" "$(awk -v k="$pss_b" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "$(ratio "$pss_v" "$pss_b")"
printf '| PSS growth over %s bar reloads after 100 (MB) | %s | - | - | under 2 MB |\n' \
    "$reloads" "$(awk -v k="$soak_growth" 'BEGIN { printf "%.1f", k / 1024 }')"

echo
echo "Per-event cost of the right-click filter and per-tick cost of the betting poll:"
"$build/bench/xysc_micro_benchmarks" --benchmark_min_time=0.2 2>/dev/null
