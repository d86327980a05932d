#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when they are all present; asks apt-get, as root or via sudo,
# only for those missing.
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
    searx  # the local metasearch (scripts/local-metasearch.sh), run for real in its test
    gnome-keyring libsecret-tools  # a real Secret Service keyring on the tests' private bus
    cron  # its crontab checks the line --schedule prints where no user manager runs
)

# dpkg-query reads the package database without taking the package
# manager's lock, so a start never waits for, or fails on, another program
# that holds it while everything is installed. "installed" covers held
# packages too; a package dpkg does not know is simply not listed.
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
    if ! grep -qx "$package installed" <<<"$installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}" >&2
# Waits up to five minutes for another program's hold on the package lock.
apt_get=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)
if ! "${apt_get[@]}" update -qq || ! "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "scripts/setup.sh: apt-get could not install: ${missing[*]}" >&2
    exit 1
fi
