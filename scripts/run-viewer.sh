#!/usr/bin/env bash
# Installs what is missing, builds the viewer and the stand-in site (nothing else), starts the site and
# opens the viewer on it.
# Arguments go to the stand-in site (for example --swf-movie, for the race as a real Flash movie).
# On a machine with no display, runs the viewer under a virtual display for a while and saves a
# screenshot of its window instead.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/bootstrap.sh" xysc-viewer xysc-standin-site
build="${XYSC_BUILD_DIR:-$root/build}"
seconds="${XYSC_HEADLESS_SECONDS:-20}"

source "$root/scripts/standin-site.sh"
site_log="$(mktemp)"
STANDIN_PID=""
trap '[ -z "$STANDIN_PID" ] || kill "$STANDIN_PID" 2>/dev/null || true; rm -f "$site_log"' EXIT
start_standin_site "$build" "$site_log" "$@"
echo "Stand-in site on 127.0.0.1:$STANDIN_PORT; the viewer reaches every host through it."
grep "demo account" "$site_log" || true
if [ "$(id -u)" -eq 0 ]; then
    # Chromium's sandbox cannot run as root. This demo turns it off; the viewer itself never does.
    echo "Running as root: the engine's sandbox is turned off for this demo run."
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

viewer="$build/xysc-viewer"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$viewer"
    exit 0
fi

shot_dir="$root/screenshots/tmp"
mkdir -p "$shot_dir"
shot="$shot_dir/viewer-$(date +%Y%m%d-%H%M%S).png"
echo "No display here: running the viewer under a virtual display for $seconds seconds."
# The window sits at its laid-out place, 480,231, so the virtual screen is large enough to hold it.
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    "$1" & viewer=$!
    sleep "$2"
    window="$(xwininfo -root -tree | awk "/Tessaro/ { print \$1; exit }")"
    if [ -n "$window" ]; then import -window "$window" "$3"; else import -window root "$3"; fi
    kill "$viewer" 2>/dev/null; wait "$viewer" 2>/dev/null || true
' _ "$viewer" "$seconds" "$shot"
echo "Screenshot of the viewer window: $shot"
