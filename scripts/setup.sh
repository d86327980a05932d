#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when they are all present. Runs apt-get as root or via sudo.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6sql6-sqlite libsqlite3-dev
    qt6-multimedia-dev gstreamer1.0-plugins-good gstreamer1.0-plugins-base
    xvfb xauth desktop-file-utils
    openssl curl  # the TLS test certificates, and the fetch benchmark's reference
    python3  # its csv module reads the exported CSV back in the tests
    clang-14 libclang-rt-14-dev  # the fuzz harnesses (scripts/fuzz.sh)
    systemd  # systemctl for --schedule; systemd-analyze verifies its units in the tests
    zlib1g-dev  # the evidence archive writes each record as a gzip member of its own
    qtkeychain-qt6-dev  # the Apprise URLs in the desktop's keyring
    apprise dbus-daemon  # notifications: the apprise command; a private session bus in the tests
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}" >&2
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
