#!/usr/bin/env bash
# Runs an end-to-end test program on the X11 platform plugin, as users run the viewer, under a virtual
# X server (Xvfb) of its own that starts and stops with it. Qt keeps its default event dispatcher.
set -euo pipefail

# Listing the tests starts no application and needs no display.
for argument in "$@"; do
    if [ "$argument" = --gtest_list_tests ]; then
        exec "$@"
    fi
done

export QT_QPA_PLATFORM=xcb
unset QT_NO_GLIB
# The engine refuses to start as root with its sandbox on; nowhere else is it turned off.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" "$@"
