# Sourced by the scripts that run the viewer on X11 without a display of their own.

# start_virtual_display SCRATCH_DIR SCREEN
# Starts an X server (Xvfb) of the screen size given (e.g. 1280x1024x24) on a free display number and
# waits until it is ready. Sets XVFB_PID and VIRTUAL_DISPLAY (":N"); the caller stops it.
start_virtual_display() {
    local scratch="$1" screen="$2"
    rm -f "$scratch/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 50); do
        [ -s "$scratch/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$scratch/display" ]; then
        cat "$scratch/xvfb.log" >&2
        echo "The virtual X server did not start." >&2
        return 1
    fi
    VIRTUAL_DISPLAY=":$(cat "$scratch/display")"
}
