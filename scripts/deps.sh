#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-multimedia-dev libqt6opengl6-dev
    libqt6sql6-sqlite libqt6sql6-odbc qtkeychain-qt6-dev
    libsodium-dev libsqlite3-dev unixodbc-dev tdsodbc
    libgtest-dev libgmock-dev
    qt6-translations-l10n
    fonts-dejavu-core  # DejaVu Sans, the desktop font the layout tests measure with
    espeak-ng sox sqlite3
    systemd  # systemd-analyze, with which the tests check the service's unit
    # A real X display with a window manager, on which a test measures the windows' frames
    # (the offscreen platform has none), the X library the programs and tests ask the server
    # with and its XTEST part, with which a test moves the mouse; the managers the frames are
    # checked under (xfwm4 reads its settings over a session bus); an X server whose screen
    # changes size while a program runs (Xorg's dummy driver) and the tool that changes it.
    xvfb openbox libxcb1-dev libxcb-xtest0-dev
    icewm xfwm4 dbus-daemon
    xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
