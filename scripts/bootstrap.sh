#!/usr/bin/env bash
# Installs what this machine lacks (Debian 12 packages) and builds the viewer, the stand-in site and
# the tests into build/. Safe to run again: it installs and rebuilds only what is missing or changed.
#   scripts/bootstrap.sh [TARGET...]   with targets, builds only those
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${XYSC_BUILD_DIR:-$root/build}"

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-webengine-dev qt6-translations-l10n
    qt6-tools-dev qt6-l10n-tools
    qcoro-qt6-dev libboost-dev libgtest-dev libbenchmark-dev
    fonts-wqy-zenhei fonts-dejavu-core
    xvfb xauth x11-utils imagemagick
    lintian desktop-file-utils appstream dpkg-dev file
)

# Node.js checks the syntax of the page scripts; any recent one will do.
command -v node >/dev/null || packages+=(nodejs)
# npm fetches the Flash emulator the program bundles (third_party/ruffle), at the version of its lock file.
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${XYSC_BUILD_TYPE:-RelWithDebInfo}" ${XYSC_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" ${1:+--target "$@"}
