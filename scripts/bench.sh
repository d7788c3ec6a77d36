#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmarks, printing each figure beside a baseline
# measured in the same run: a bare Qt WebEngine program doing the same work. No figure is asserted.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/bootstrap.sh"
build="${XYSC_BUILD_DIR:-$root/build}"
runs="${XYSC_BENCH_RUNS:-9}"
rounds="${XYSC_BENCH_IDLE_ROUNDS:-5}"
idle_seconds="${XYSC_BENCH_IDLE_SECONDS:-30}"
reloads="${XYSC_BENCH_RELOADS:-1000}"

source "$root/scripts/standin-site.sh"
work="$(mktemp -d)"
STANDIN_PID=""
trap '[ -z "$STANDIN_PID" ] || kill "$STANDIN_PID" 2>/dev/null; rm -rf "$work"' EXIT
start_standin_site "$build" "$work/site.log" --everyone-signed-in
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
# A screen wide enough for the window, so that the viewer is not narrowed and both programs show the
# player at the same size.
cat >"$work/screen.json" <<'JSON'
{ "screens": [ { "name": "bench", "x": 0, "y": 0, "width": 1280, "height": 1024,
                 "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1 } ] }
JSON
export QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json"
site_flags="$QTWEBENGINE_CHROMIUM_FLAGS"

viewer="$build/bench/xysc-timed-viewer"
baseline="$build/bench/xysc-baseline-viewer"

# Runs a program with an empty profile of its own and keeps what it prints in the file named.
measure() { # output program args...
    local output="$1"; shift
    local home; home="$(mktemp -d -p "$work")"
    HOME="$home" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" timeout 600 "$@" 2>/dev/null >>"$output" || true
}
values() { [ ! -f "$1" ] || awk -v name="$2" '$1 == name { print $2 }' "$1"; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
figure() { values "$1" "$2" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
percent() { awk -v c="$1" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * c / s }'; }
megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# Every figure alternates the programs, so that a slow moment of the machine does not fall on one alone.
time_to_player() { # suffix
    for _ in $(seq "$runs"); do
        measure "$work/start$1-viewer" "$viewer" --time-to-player
        measure "$work/start$1-baseline" "$baseline" --time-to-player
    done
}
idle() { # suffix rounds [with-bar-hidden]
    for _ in $(seq "$2"); do
        measure "$work/idle$1-viewer" "$viewer" --idle "$idle_seconds"
        measure "$work/idle$1-baseline" "$baseline" --idle "$idle_seconds"
        [ -z "${3:-}" ] || measure "$work/idle-bar-hidden-viewer" "$viewer" --idle-bar-hidden "$idle_seconds"
    done
}

echo "Measuring: $runs cold starts each, $rounds rounds of ${idle_seconds} s idle, $reloads reloads..." >&2
time_to_player ""
idle "" "$rounds" with-bar-hidden
measure "$work/soak-viewer" "$viewer" --soak "$reloads"
measure "$work/soak-baseline" "$baseline" --soak "$reloads"
# The same with one renderer process per site, an engine option the viewer does not use.
export QTWEBENGINE_CHROMIUM_FLAGS="$site_flags --process-per-site"
time_to_player "-per-site"
idle "-per-site" 1
export QTWEBENGINE_CHROMIUM_FLAGS="$site_flags"

row() { # label viewer baseline ratio goal
    printf '| %s | %s | %s | %s | %s |\n' "$@"
}
start_v="$(figure "$work/start-viewer" player-ms)"; start_b="$(figure "$work/start-baseline" player-ms)"
own_v="$(figure "$work/idle-viewer" idle-cpu-own-seconds)"; own_b="$(figure "$work/idle-baseline" idle-cpu-own-seconds)"
all_v="$(figure "$work/idle-viewer" idle-cpu-all-seconds)"; all_b="$(figure "$work/idle-baseline" idle-cpu-all-seconds)"
hidden_v="$(figure "$work/idle-bar-hidden-viewer" idle-cpu-own-seconds)"
pss_v="$(figure "$work/idle-viewer" pss-kb)"; pss_b="$(figure "$work/idle-baseline" pss-kb)"
soak_v="$(figure "$work/soak-viewer" soak-pss-growth-kb)"; soak_b="$(figure "$work/soak-baseline" soak-pss-growth-kb)"
soak_own_v="$(figure "$work/soak-viewer" soak-own-pss-growth-kb)"; soak_own_b="$(figure "$work/soak-baseline" soak-own-pss-growth-kb)"
site_start_v="$(figure "$work/start-per-site-viewer" player-ms)"; site_start_b="$(figure "$work/start-per-site-baseline" player-ms)"
site_pss_v="$(figure "$work/idle-per-site-viewer" pss-kb)"; site_pss_b="$(figure "$work/idle-per-site-baseline" pss-kb)"

printf '\n| Figure | Viewer | Baseline | Ratio | Goal |\n|---|---|---|---|---|\n'
row "Time to player, median of $runs cold starts (ms)" "$start_v" "$start_b" "$(ratio "$start_v" "$start_b")" "ratio at most 1.10"
row "Idle CPU over $idle_seconds s, main process, median of $rounds (% of one core)" "$(percent "$own_v")" \
    "$(percent "$own_b")" "-" "within 0.2 of the baseline"
row "The same, with the reload bar over the player hidden" "$(percent "$hidden_v")" "$(percent "$own_b")" "-" "-"
row "Idle CPU over $idle_seconds s, all processes, median of $rounds (% of one core)" "$(percent "$all_v")" \
    "$(percent "$all_b")" "$(ratio "$all_v" "$all_b")" "-"
row "Memory, total PSS, median of $rounds (MB)" "$(megabytes "$pss_v")" "$(megabytes "$pss_b")" \
    "$(ratio "$pss_v" "$pss_b")" "ratio at most 1.05"
row "Total PSS growth per 1000 bar reloads, over $reloads after 100 (MB)" "$(megabytes "$soak_v")" \
    "$(megabytes "$soak_b")" "-" "under 2 MB"
row "The same, main process alone (MB)" "$(megabytes "$soak_own_v")" "$(megabytes "$soak_own_b")" "-" "-"
row "With one process per site: time to player (ms)" "$site_start_v" "$site_start_b" \
    "$(ratio "$site_start_v" "$site_start_b")" "-"
row "With one process per site: total PSS (MB)" "$(megabytes "$site_pss_v")" "$(megabytes "$site_pss_b")" \
    "$(ratio "$site_pss_v" "$site_pss_b")" "-"

echo
echo "Single runs, viewer then baseline:"
for file in start idle idle-bar-hidden soak start-per-site idle-per-site; do
    for name in player-ms idle-cpu-own-seconds idle-cpu-all-seconds pss-kb soak-pss-growth-kb soak-own-pss-growth-kb; do
        [ -n "$(values "$work/$file-viewer" "$name" 2>/dev/null)" ] || continue
        printf '  %-14s %-24s %s | %s\n' "$file" "$name" "$(values "$work/$file-viewer" "$name" | tr '\n' ' ')" \
            "$(values "$work/$file-baseline" "$name" | tr '\n' ' ')"
    done
done

echo
echo "Per-event cost of the right-click filter and per-tick cost of the betting poll:"
"$build/bench/xysc_micro_benchmarks" --benchmark_min_time=0.2 2>/dev/null
