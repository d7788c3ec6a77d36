#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, unpacks it into a scratch root and starts the
# installed viewer there under a virtual display against the stand-in site, with the engine's sandbox
# on: as an unprivileged user made for the run when this runs as root. Everything it starts is stopped.
set -euo pipefail

build="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/standin-site.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"
scratch="$(mktemp -d)"
STANDIN_PID=""
XVFB_PID=""
VIEWER_PID=""
RUN_USER=""
cleanup() {
    [ -z "$VIEWER_PID" ] || kill "$VIEWER_PID" 2>/dev/null || true
    [ -z "$STANDIN_PID" ] || kill "$STANDIN_PID" 2>/dev/null || true
    [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    if [ -n "$RUN_USER" ]; then
        pkill -KILL -u "$RUN_USER" 2>/dev/null || true
        userdel "$RUN_USER" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
package="$(ls "$scratch"/out/xysc-viewer_*.deb)"
echo "package: $(basename "$package")"
lintian --fail-on error "$package"

root="$scratch/root"
dpkg-deb -x "$package" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null
for size in 32x32 48x48 64x64 128x128 256x256; do
    test -s "$root/usr/share/icons/hicolor/$size/apps/xysc-viewer.png"
done
if [ -e "$root/usr/bin/xysc-standin-site" ]; then
    echo "the stand-in site must not be installed with the viewer" >&2
    exit 1
fi

site_log="$scratch/site.log"
# Everyone counts as signed in, so that the installed viewer goes on to the player; the player's movie
# is the race as a real Flash movie, which the installed viewer plays with the emulator it carries.
start_standin_site "$build" "$site_log" --log-requests --everyone-signed-in --swf-movie

# A virtual display of its own, stopped with the test.
start_virtual_display "$scratch" 1600x1000x24
display="$VIRTUAL_DISPLAY"

# The engine's sandbox stays on; it cannot run as root, so root runs the viewer as a user of its own.
run_as=()
home="$scratch/home"
mkdir -p "$home"
if [ "$(id -u)" -eq 0 ]; then
    RUN_USER="xysc-pkgtest-$$"
    useradd --system --no-create-home --home-dir "$home" --shell /usr/sbin/nologin "$RUN_USER"
    chown "$RUN_USER" "$home"
    chmod 755 "$scratch" "$root"
    run_as=(runuser -u "$RUN_USER" --)
fi
"${run_as[@]}" env -u QT_QPA_PLATFORM -u QTWEBENGINE_DISABLE_SANDBOX HOME="$home" DISPLAY="$display" \
    QTWEBENGINE_CHROMIUM_FLAGS="$QTWEBENGINE_CHROMIUM_FLAGS" \
    timeout 60 "$root/usr/bin/xysc-viewer" >"$scratch/viewer.log" 2>&1 &
VIEWER_PID=$!

seen=""
for _ in $(seq 250); do
    if grep -q "GET http://.*/api/Pacecam_117627_client_2.4.aspx?r=[0-9]*$" "$site_log" \
        && grep -q "GET http://.*/api/zjbb.aspx?lottype=xysc?r=[0-9]*$" "$site_log" \
        && grep -q "GET http://.*\.swf" "$site_log"; then
        seen=yes
        break
    fi
    sleep 0.1
done
if [ -z "$seen" ]; then
    echo "the installed viewer did not show the player" >&2
    cat "$site_log" "$scratch/viewer.log" >&2
    exit 1
fi

# The race drawn by the movie shows: the track's green, the first two cars' colours; and it moves.
screenshot() { import -display "$display" -window root "$1"; }
pixels_of() { convert "$1" -fuzz 4% -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:; }
# The player's area on a screenshot, as WIDTHxHEIGHT+X+Y: the box around the track's green. A black
# frame of one pixel keeps the box's edges from being taken for a border to trim.
player_area() {
    local box
    box="$(convert "$1" -fuzz 4% -fill black +opaque '#1e6b1e' -fill white -opaque '#1e6b1e' \
        -bordercolor black -border 1 -format '%@' info:)"
    if ! [[ "$box" =~ ^([1-9][0-9]*)x([1-9][0-9]*)\+([0-9]+)\+([0-9]+)$ ]]; then
        echo "no player's area on $1: '$box'" >&2
        return 1
    fi
    echo "${BASH_REMATCH[1]}x${BASH_REMATCH[2]}+$((BASH_REMATCH[3] - 1))+$((BASH_REMATCH[4] - 1))"
}
crop() { convert "$1" -crop "$2" +repage "$3"; }
# How many pixels differ between two pictures of the same size; compare exits with 1 when they differ
# and with 2 when it could not compare them.
changed_pixels() {
    local count status=0
    count="$(compare -metric AE "$1" "$2" null: 2>&1)" || status=$?
    if [ "$status" -gt 1 ] || ! [[ "$count" =~ ^[0-9.]+(e\+[0-9]+)?$ ]]; then
        echo "comparing $1 with $2 failed: $count" >&2
        return 1
    fi
    echo "$count"
}
playing=""
for _ in $(seq 40); do
    screenshot "$scratch/first.png"
    if [ "$(pixels_of "$scratch/first.png" '#1e6b1e')" -gt 100000 ] \
        && [ "$(pixels_of "$scratch/first.png" '#e6de00')" -gt 300 ] \
        && [ "$(pixels_of "$scratch/first.png" '#0092dd')" -gt 300 ]; then
        playing=yes
        break
    fi
    sleep 0.5
done
if [ -z "$playing" ]; then
    echo "the installed viewer does not show the Flash movie; screenshot: $scratch/first.png" >&2
    cp "$scratch/first.png" "${TMPDIR:-/tmp}/xysc-package-player.png"
    cat "$scratch/viewer.log" >&2
    exit 1
fi
# Only the player's area counts, so that nothing else on the screen passes for the movie moving; and a
# comparison that fails is a failure, not a difference.
area="$(player_area "$scratch/first.png")"
sleep 1
screenshot "$scratch/second.png"
crop "$scratch/first.png" "$area" "$scratch/first-player.png"
crop "$scratch/second.png" "$area" "$scratch/second-player.png"
changed="$(changed_pixels "$scratch/first-player.png" "$scratch/second-player.png")"
if [ "$changed" = 0 ]; then
    echo "the Flash movie in the installed viewer does not move (player's area: $area)" >&2
    exit 1
fi
if grep -qi "sandbox.*disabled\|no-sandbox" "$scratch/viewer.log"; then
    echo "the installed viewer ran without its sandbox" >&2
    cat "$scratch/viewer.log" >&2
    exit 1
fi
echo "the installed viewer checked the sign-in, loaded the broadcast bar and played the Flash movie, sandbox on"
