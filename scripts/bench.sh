#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmarks, printing each figure beside a baseline
# measured in the same run: a bare Qt WebEngine program with the viewer's engine settings doing the same
# loads. Every figure is taken on the offscreen platform and on X11 (xcb under Xvfb). No figure is
# asserted.
#   scripts/bench.sh           the full run (about 12 minutes on two cores)
#   scripts/bench.sh --quick   fewer and shorter runs, for trying a change (about 4 minutes)
#   scripts/bench.sh --stream  what a live stream costs on its way to the Flash emulator, against the
#                              emulator fetching it itself (about 20 minutes); builds only what it runs
#   scripts/bench.sh --long-stream
#                              the whole program's memory over 10 minutes of a 10 Mbit/s H.264 live
#                              stream, the player renewed on the way (about 25 minutes, both platforms);
#                              builds only what it runs
#   scripts/bench.sh --h264    what the player page's H.264 decoder costs, CPU per second of video, on
#                              clips ffmpeg makes (installs Debian's ffmpeg when missing; a minute)
# XYSC_BENCH_RUNS, XYSC_BENCH_MOVIE_RUNS, XYSC_BENCH_REFRESHES, XYSC_BENCH_IDLE_ROUNDS, XYSC_BENCH_IDLE_SECONDS and XYSC_BENCH_RELOADS change the
# amounts (0 rounds or reloads leaves that figure out); XYSC_BENCH_STREAM_SECONDS (60) and
# XYSC_BENCH_STREAM_RUNS (3) those of --stream; XYSC_BENCH_LONG_STREAM_SECONDS (600) and
# XYSC_BENCH_LONG_STREAM_MBIT (10) those of --long-stream; XYSC_BENCH_PLATFORMS names the platforms.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
quick=0 stream=0 long_stream=0
if [ "${1:-}" = --h264 ]; then
    # The decoder is a file of the build; the clips are made here, as live hosts encoded: baseline
    # profile, a keyframe every two seconds.
    "$root/scripts/bootstrap.sh" xysc_flash_emulator_files
    command -v ffmpeg >/dev/null || {
        sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends ffmpeg
    }
    clips="$(mktemp -d)"
    trap 'rm -rf "$clips"' EXIT
    for clip in 640x360:1000k 1280x720:2500k 1280x720:10000k; do
        ffmpeg -hide_banner -loglevel error -f lavfi -i "testsrc2=s=${clip%%:*}:r=25:d=20" -c:v libx264 -profile:v baseline \
            -pix_fmt yuv420p -b:v "${clip##*:}" -g 50 -f flv "$clips/${clip/:/-}.flv"
    done
    node "$root/bench/h264-decoding.js" "${XYSC_BUILD_DIR:-$root/build}" "$clips/640x360-1000k.flv" 25 \
        "$clips/1280x720-2500k.flv" 25 "$clips/1280x720-10000k.flv" 25
    exit 0
fi
[ "${1:-}" != --quick ] || quick=1
[ "${1:-}" != --stream ] || stream=1
[ "${1:-}" != --long-stream ] || long_stream=1
if ((stream || long_stream)); then
    "$root/scripts/bootstrap.sh" xysc-timed-viewer xysc-standin-site
else
    "$root/scripts/bootstrap.sh" xysc-timed-viewer xysc-baseline-viewer xysc_micro_benchmarks xysc-standin-site
fi
build="${XYSC_BUILD_DIR:-$root/build}"
if ((quick)); then
    runs=3 movie_runs=1 refreshes=3 rounds=1 idle_seconds=10 reloads=200
else
    runs=9 movie_runs=5 refreshes=3 rounds=3 idle_seconds=15 reloads=1000
fi
runs="${XYSC_BENCH_RUNS:-$runs}"
movie_runs="${XYSC_BENCH_MOVIE_RUNS:-$movie_runs}"
refreshes="${XYSC_BENCH_REFRESHES:-$refreshes}"
rounds="${XYSC_BENCH_IDLE_ROUNDS:-$rounds}"
idle_seconds="${XYSC_BENCH_IDLE_SECONDS:-$idle_seconds}"
reloads="${XYSC_BENCH_RELOADS:-$reloads}"
stream_seconds="${XYSC_BENCH_STREAM_SECONDS:-60}"
stream_runs="${XYSC_BENCH_STREAM_RUNS:-3}"
long_stream_seconds="${XYSC_BENCH_LONG_STREAM_SECONDS:-600}"
long_stream_mbit="${XYSC_BENCH_LONG_STREAM_MBIT:-10}"
platforms="${XYSC_BENCH_PLATFORMS:-offscreen xcb}"

source "$root/scripts/standin-site.sh"
source "$root/scripts/virtual-display.sh"
work="$(mktemp -d)"
STANDIN_PID="" SWF_SITE_PID="" OTHER_HOST_SITE_PID="" XVFB_PID=""
trap 'for pid in $STANDIN_PID $SWF_SITE_PID $OTHER_HOST_SITE_PID $XVFB_PID; do kill "$pid" 2>/dev/null; done; rm -rf "$work"' EXIT
if ((long_stream)); then
    start_standin_site "$build" "$work/long-stream-site.log" --everyone-signed-in --stream-movie own-host \
        --h264-stream "$long_stream_mbit" --log-requests
    long_stream_flags="$QTWEBENGINE_CHROMIUM_FLAGS"
elif ((stream)); then
    # Two stand-in sites whose movie plays the same stream: one from the movie's own host, one from
    # another host of the site.
    start_standin_site "$build" "$work/other-host-site.log" --everyone-signed-in --stream-movie other-host
    OTHER_HOST_SITE_PID="$STANDIN_PID" other_host_flags="$QTWEBENGINE_CHROMIUM_FLAGS"
    start_standin_site "$build" "$work/own-host-site.log" --everyone-signed-in --stream-movie own-host
    own_host_flags="$QTWEBENGINE_CHROMIUM_FLAGS"
else
    # Two stand-in sites: one serves the race as a page (the default), the other as a SWF movie.
    start_standin_site "$build" "$work/swf-site.log" --everyone-signed-in --swf-movie \
        --emulator-files "$build/third_party/ruffle/npm/node_modules/@ruffle-rs/ruffle"
    SWF_SITE_PID="$STANDIN_PID" swf_flags="$QTWEBENGINE_CHROMIUM_FLAGS"
    start_standin_site "$build" "$work/site.log" --everyone-signed-in \
        --emulator-files "$build/third_party/ruffle/npm/node_modules/@ruffle-rs/ruffle"
    page_flags="$QTWEBENGINE_CHROMIUM_FLAGS"
fi
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

# A screen wide enough for the window, so that the viewer is not narrowed and both programs show the
# player at the same size.
cat >"$work/screen.json" <<'JSON'
{ "screens": [ { "name": "bench", "x": 0, "y": 0, "width": 1280, "height": 1024,
                 "logicalDpiX": 96, "logicalDpiY": 96, "dpr": 1 } ] }
JSON
use_platform() { # offscreen | xcb
    if [ "$1" = xcb ]; then
        start_virtual_display "$work" 1280x1024x24
        export DISPLAY="$VIRTUAL_DISPLAY" QT_QPA_PLATFORM=xcb
    else
        export QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json"
    fi
}
leave_platform() {
    [ -z "$XVFB_PID" ] || { kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null || true; }
    XVFB_PID=""
}

viewer="$build/bench/xysc-timed-viewer"
run_timeout=600
baseline="$build/bench/xysc-baseline-viewer"

# Runs a program with the profile in the folder given and keeps what it prints in the file named.
measure_in() { # home output program args...
    local home="$1" output="$2"; shift 2
    HOME="$home" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" timeout "$run_timeout" "$@" 2>/dev/null >>"$output" || true
}
# Runs a program with an empty profile of its own.
measure() { # output program args...
    local home; home="$(mktemp -d -p "$work")"
    measure_in "$home" "$@"
    rm -rf "$home"
}
# The movie's way as users meet it: a first start on an empty profile, then a start with the profile
# that run left, pressing refresh a few times once the movie shows.
measure_movie() { # kind program args...
    local kind="$1" program="$2"; shift 2
    local who=viewer; [ "$program" = "$viewer" ] || who=baseline
    [ "${1:-}" != --emulator-page ] || who=emulator-page
    local home; home="$(mktemp -d -p "$work")"
    measure_in "$home" "$work/$p-$kind-$who" "$program" --time-to-movie "$@"
    measure_in "$home" "$work/$p-$kind-again-$who" "$program" --refresh "$refreshes" "$@"
    rm -rf "$home"
}
values() { [ ! -f "$1" ] || awk -v name="$2" '$1 == name { print $2 }' "$1"; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
figure() { values "$work/$1" "$2" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
percent() { awk -v c="$1" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * c / s }'; }
megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# --long-stream: the viewer plays the stand-in's stream player, the stream H.264 of a high bit rate, for
# the seconds given, with the player's renewal as the program has it; no baseline.
if ((long_stream)); then
    run_timeout=$((long_stream_seconds + 180))
    export QTWEBENGINE_CHROMIUM_FLAGS="$long_stream_flags"
    started=$SECONDS
    stream_address="$(sed -n 's/^stream: .*, at \(.*\)$/\1/p' "$work/long-stream-site.log")"
    # Each player asks for the stream once: the players a run had are the requests it made.
    stream_requests() { grep -c "^GET $stream_address\$" "$work/long-stream-site.log" || true; }
    for p in $platforms; do
        use_platform "$p"
        echo "Measuring on $p: ${long_stream_seconds} s of a ${long_stream_mbit} Mbit/s stream..." >&2
        before="$(stream_requests)"
        measure "$work/$p-long-stream" "$viewer" --long-stream "$long_stream_seconds"
        echo "long-stream-players $(($(stream_requests) - before))" >>"$work/$p-long-stream"
        leave_platform
    done
    echo
    sed -n 's/^stream: \(.*\), at .*/The stream: \1, endless, from the stand-in site./p' "$work/long-stream-site.log"
    echo "Proportional set size of the whole program (every process), ${long_stream_seconds} s of the stream," \
        "the player renewed each time the emulator's memory grows by ${XYSC_PLAYER_RENEWAL_MB:-256} MB:"
    printf '\n| Platform | Peak (MB) | Highest of the last minute (MB) | Picture moving at the end | Players |\n|---|---|---|---|---|\n'
    for p in $platforms; do
        printf '| %s | %s | %s | %s | %s |\n' "$p" "$(figure "$p-long-stream" long-stream-peak-pss-mb)" \
            "$(figure "$p-long-stream" long-stream-last-minute-pss-mb)" \
            "$( [ "$(figure "$p-long-stream" long-stream-playing)" = 1 ] && echo yes || echo no)" \
            "$(figure "$p-long-stream" long-stream-players)"
    done
    echo "Measured in $((SECONDS - started)) s."
    exit 0
fi

# --stream: the viewer plays the stand-in's stream player for the seconds given, once the stream's
# picture shows, the stream taking one of three ways, in turns. The baseline is the same viewer, movie
# and stream with the emulator fetching the stream itself from its player frame (the stream is served
# with "Access-Control-Allow-Origin: *"): the cost of the way is the difference.
if ((stream)); then
    ways="own-host other-host direct"
    way_label() {
        case "$1" in
            own-host) echo "The movie's own host: the page fetches, chunks over the channel" ;;
            other-host) echo "Another host: the viewer's gate fetches, chunks over the calls scheme" ;;
            direct) echo "Baseline: the emulator fetches it itself (no way through the page)" ;;
        esac
    }
    started=$SECONDS
    for p in $platforms; do
        use_platform "$p"
        echo "Measuring on $p: $stream_runs runs of each way, ${stream_seconds} s of the stream each..." >&2
        for _ in $(seq "$stream_runs"); do
            export QTWEBENGINE_CHROMIUM_FLAGS="$own_host_flags"
            measure "$work/$p-stream-own-host" "$viewer" --stream "$stream_seconds"
            export QTWEBENGINE_CHROMIUM_FLAGS="$other_host_flags"
            measure "$work/$p-stream-other-host" "$viewer" --stream "$stream_seconds"
            export QTWEBENGINE_CHROMIUM_FLAGS="$own_host_flags"
            measure "$work/$p-stream-direct" "$viewer" --stream "$stream_seconds" --direct-fetch
        done
        leave_platform
    done

    echo
    sed -n 's/^stream: \([0-9]*\) kbit\/s, \(.*\), at .*/The stream: \1 kbit\/s (\2), endless, from the stand-in site./p' \
        "$work/own-host-site.log"
    echo "CPU seconds per second of video and growth of the private memory over ${stream_seconds} s, whole process tree," \
        "median of $stream_runs:"
    header="| Way of the stream |" rule="|---|"
    for p in $platforms; do
        header+=" CPU, all ($p) | over baseline | CPU, main process | Memory growth (MB) | of it, the engine's (MB) |"
        rule+="---|---|---|---|---|"
    done
    printf '\n%s\n%s\n' "$header" "$rule"
    for way in $ways; do
        cells=""
        for p in $platforms; do
            all="$(figure "$p-stream-$way" stream-cpu-all-per-second)"
            base="$(figure "$p-stream-direct" stream-cpu-all-per-second)"
            cells+=" $all | $(awk -v a="$all" -v b="$base" 'BEGIN { printf "%+.3f", a - b }') |"
            cells+=" $(figure "$p-stream-$way" stream-cpu-own-per-second) |"
            cells+=" $(megabytes "$(figure "$p-stream-$way" stream-private-growth-kb)") |"
            cells+=" $(megabytes "$(figure "$p-stream-$way" stream-engine-private-growth-kb)") |"
        done
        printf '| %s |%s\n' "$(way_label "$way")" "$cells"
    done
    echo
    echo "Single runs:"
    for p in $platforms; do
        for way in $ways; do
            for name in stream-cpu-all-per-second stream-cpu-own-per-second stream-private-growth-kb stream-own-private-growth-kb stream-engine-private-growth-kb \
                stream-playing; do
                printf '  %-9s %-10s %-26s %s\n' "$p" "$way" "$name" "$(values "$work/$p-stream-$way" "$name" | tr '\n' ' ')"
            done
        done
    done
    echo "Measured in $((SECONDS - started)) s."
    exit 0
fi

# Every figure alternates the programs, so that a slow moment of the machine does not fall on one alone.
measure_platform() { # platform
    local p="$1"
    echo "Measuring on $p: $runs cold starts each, $movie_runs to each movie (and again with $refreshes refreshes), $rounds rounds of ${idle_seconds} s idle," \
        "$reloads reloads..." >&2
    for _ in $(seq "$runs"); do
        measure "$work/$p-start-viewer" "$viewer" --time-to-player
        measure "$work/$p-start-baseline" "$baseline" --time-to-player
        measure "$work/$p-start-isolated-script" "$baseline" --time-to-player --isolated-script
    done
    for _ in $(seq "$movie_runs"); do
        measure_movie movie "$viewer"
        measure_movie movie "$baseline"
    done
    export QTWEBENGINE_CHROMIUM_FLAGS="$swf_flags"
    for _ in $(seq "$movie_runs"); do
        measure_movie swf "$viewer"
        measure_movie swf "$baseline" --flash-emulator
        measure_movie swf "$baseline" --emulator-page
    done
    export QTWEBENGINE_CHROMIUM_FLAGS="$page_flags"
    # A page of the betting tab that writes a movie, and a second once the first has called it.
    for _ in $(seq "$movie_runs"); do
        measure "$work/$p-first-movie-viewer" "$viewer" --first-movie
        measure "$work/$p-first-movie-emulator-page" "$baseline" --first-movie --emulator-page
    done
    for _ in $(seq "$rounds"); do
        measure "$work/$p-idle-viewer" "$viewer" --idle "$idle_seconds"
        measure "$work/$p-idle-baseline" "$baseline" --idle "$idle_seconds"
    done
    if [ "$reloads" -gt 0 ]; then
        measure "$work/$p-soak-viewer" "$viewer" --soak "$reloads"
        measure "$work/$p-soak-baseline" "$baseline" --soak "$reloads"
    fi
}

started=$SECONDS
for platform in $platforms; do
    use_platform "$platform"
    measure_platform "$platform"
    leave_platform
done

# One row: the label, then viewer, baseline and ratio on each platform, then the goal. A cell's value
# comes from a function of the figure's median on that platform.
row() { # label file name format goal with-ratio
    local label="$1" file="$2" name="$3" format="$4" goal="$5" with_ratio="$6" cells="" p v b r
    for p in $platforms; do
        v="$(figure "$p-$file-viewer" "$name")"; b="$(figure "$p-$file-baseline" "$name")"
        r="-"; [ "$with_ratio" = no ] || r="$(ratio "$v" "$b")"
        cells+=" $("$format" "$v") | $("$format" "$b") | $r |"
    done
    printf '| %s |%s %s |\n' "$label" "$cells" "$goal"
}
as_is() { echo "$1"; }
# One row of the viewer against another baseline than the bare engine's, named in the label.
row_against() { # label file name against goal
    local label="$1" file="$2" name="$3" against="$4" goal="$5" cells="" p v b
    for p in $platforms; do
        v="$(figure "$p-$file-viewer" "$name")"; b="$(figure "$p-$file-$against" "$name")"
        cells+=" $v | $b | $(ratio "$v" "$b") |"
    done
    printf '| %s |%s %s |\n' "$label" "$cells" "$goal"
}
# One row of a figure of two kinds of movie over each other, for each program: viewer, baseline, no ratio.
kind_row() { # label kind over-kind name goal
    local label="$1" kind="$2" over="$3" name="$4" goal="$5" cells="" p
    for p in $platforms; do
        cells+=" $(ratio "$(figure "$p-$kind-viewer" "$name")" "$(figure "$p-$over-viewer" "$name")") |"
        cells+=" $(ratio "$(figure "$p-$kind-baseline" "$name")" "$(figure "$p-$over-baseline" "$name")") | - |"
    done
    printf '| %s |%s %s |\n' "$label" "$cells" "$goal"
}

header="| Figure |" rule="|---|"
for p in $platforms; do header+=" Viewer ($p) | Baseline | Ratio |"; rule+="---|---|---|"; done
printf '\n%s Goal |\n%s---|\n' "$header" "$rule"
row "Time to player, median of $runs cold starts (ms)" start player-ms as_is "-" yes
row_against "The same, against a bare engine that runs an empty script in an isolated world of every frame (ms)" start player-ms \
    isolated-script "ratio at most 1.00"
row "Time to movie, the race as a page, median of $movie_runs (ms)" movie movie-ms as_is "-" yes
row "Time to movie, the race as a SWF in the Flash emulator, median of $movie_runs (ms)" swf movie-ms as_is "-" yes
row_against "The same, against the emulator in a bare page, loaded as ordinary pages load it (ms)" swf movie-ms emulator-page \
    "ratio at most 1.00"
kind_row "The SWF's time to movie over the page's" swf movie movie-ms "at most 1.25"
row "Time to movie with the profile a first run left, the race as a page (ms)" movie-again movie-ms as_is "-" yes
row "The same, the race as a SWF (ms)" swf-again movie-ms as_is "-" yes
row_against "The same, against the emulator in a bare page (ms)" swf-again movie-ms emulator-page "ratio at most 1.00"
kind_row "The SWF's over the page's" swf-again movie-again movie-ms "at most 1.25"
row "Movie again after 刷新, the race as a page, median of $((movie_runs * refreshes)) (ms)" movie-again refresh-movie-ms as_is "-" yes
row "The same, the race as a SWF (ms)" swf-again refresh-movie-ms as_is "-" yes
row_against "The same, against the emulator in a bare page (ms)" swf-again refresh-movie-ms emulator-page "ratio at most 1.00"
kind_row "The SWF's over the page's" swf-again movie-again refresh-movie-ms "at most 1.25"
row_against "A page's first movie at a cold start, from its element to its first call into the page, against the emulator in a bare page, median of $movie_runs (ms)" \
    first-movie first-movie-ms emulator-page "ratio at most 0.3, and under 1000 ms"
row_against "The same page's second movie, written as the first calls (ms)" first-movie second-movie-ms emulator-page "under 300 ms"
row "Idle CPU over $idle_seconds s, main process, median of $rounds (% of one core)" idle idle-cpu-own-seconds \
    percent "within 0.2 of the baseline" no
row "Idle CPU over $idle_seconds s, all processes, median of $rounds (% of one core)" idle idle-cpu-all-seconds \
    percent "-" yes
row "Memory, total PSS, median of $rounds (MB)" idle pss-kb megabytes "ratio at most 1.03" yes
row "Memory, main process PSS, median of $rounds (MB)" idle own-pss-kb megabytes "-" yes
row "Total PSS growth per 1000 bar reloads, over $reloads after 100 (MB)" soak soak-pss-growth-kb megabytes \
    "no more than the baseline's" no
row "The same, main process alone (MB)" soak soak-own-pss-growth-kb megabytes "under 0.5" no

echo
echo "Single runs, viewer | baseline:"
for p in $platforms; do
    for file in start movie movie-again swf swf-again first-movie idle soak; do
        for other in isolated-script emulator-page; do
            for name in player-ms movie-ms refresh-movie-ms first-movie-ms second-movie-ms; do
                [ -n "$(values "$work/$p-$file-$other" "$name" 2>/dev/null)" ] || continue
                printf '  %-9s %-11s %-24s %s (%s)\n' "$p" "$file" "$name" "$(values "$work/$p-$file-$other" "$name" | tr '\n' ' ')" "$other"
            done
        done
        for name in player-ms movie-ms refresh-movie-ms first-movie-ms second-movie-ms idle-cpu-own-seconds idle-cpu-all-seconds pss-kb own-pss-kb soak-pss-growth-kb \
            soak-own-pss-growth-kb; do
            [ -n "$(values "$work/$p-$file-viewer" "$name" 2>/dev/null)" ] || continue
            printf '  %-9s %-11s %-24s %s | %s\n' "$p" "$file" "$name" "$(values "$work/$p-$file-viewer" "$name" | tr '\n' ' ')" \
                "$(values "$work/$p-$file-baseline" "$name" | tr '\n' ' ')"
        done
    done
done
echo "Measured in $((SECONDS - started)) s."

echo
echo "Per-event cost of the right-click filter and per-tick cost of the betting poll:"
QT_QPA_PLATFORM=offscreen "$build/bench/xysc_micro_benchmarks" --benchmark_min_time=0.2 2>/dev/null
