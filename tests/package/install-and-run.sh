#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, unpacks it into a scratch root and starts the
# installed viewer there under a virtual display against the stand-in site.
set -euo pipefail

build="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/standin-site.sh"
scratch="$(mktemp -d)"
STANDIN_PID=""
cleanup() {
    [ -n "$STANDIN_PID" ] && kill "$STANDIN_PID" 2>/dev/null || true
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
start_standin_site "$build" "$site_log" --log-requests
export QTWEBENGINE_DISABLE_SANDBOX=1
export HOME="$scratch/home"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1600x1000x24" timeout 20 "$root/usr/bin/xysc-viewer" >"$scratch/viewer.log" 2>&1 &
viewer=$!
seen=""
for _ in $(seq 150); do
    if grep -q "GET http://.*/api/Pacecam_117627_client_2.4.aspx?r=[0-9]*$" "$site_log" \
        && grep -q "GET http://.*/api/zjbb.aspx?lottype=xysc?r=[0-9]*$" "$site_log"; then
        seen=yes
        break
    fi
    sleep 0.1
done
kill "$viewer" 2>/dev/null || true
wait "$viewer" 2>/dev/null || true
if [ -z "$seen" ]; then
    echo "the installed viewer did not reach the stand-in site" >&2
    cat "$site_log" "$scratch/viewer.log" >&2
    exit 1
fi
echo "the installed viewer checked the sign-in and loaded the broadcast bar"
