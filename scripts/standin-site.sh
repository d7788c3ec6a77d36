# Sourced by the scripts that run the viewer against the stand-in site.

# start_standin_site BUILD_DIR LOG_FILE [SITE_OPTIONS...]
# Starts the stand-in site on a free loopback port in the background and waits until it listens. Sets
# STANDIN_PID and STANDIN_PORT, and points the engine at the site as its proxy, so that nothing the
# viewer loads reaches any other host.
start_standin_site() {
    local build="$1" log="$2"
    shift 2
    "$build/tools/standin-site/xysc-standin-site" "$@" >"$log" 2>&1 &
    STANDIN_PID=$!
    for _ in $(seq 50); do
        grep -q "listening on" "$log" && break
        sleep 0.1
    done
    STANDIN_PORT="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")"
    if [ -z "$STANDIN_PORT" ]; then
        cat "$log" >&2
        echo "The stand-in site did not start." >&2
        return 1
    fi
    export QTWEBENGINE_CHROMIUM_FLAGS="--proxy-server=http://127.0.0.1:$STANDIN_PORT --disable-background-networking --disable-component-update"
}
