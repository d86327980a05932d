#!/usr/bin/env bash
# Installs warcio, a WARC reader from the npm registry, for the test that
# reads the evidence archive with a reader other than the tests' own. It
# goes to the user's cache, outside the tree; once there, nothing is fetched.
# Offline, it says so and ends with 0: that test then skips itself.
set -uo pipefail

version=2.4.11
target="${QUORVANE_WARCIO_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvane/warcio-$version}"
[ -f "$target/node_modules/warcio/package.json" ] && exit 0
command -v npm >/dev/null || { echo "setup-warc-reader: no npm; the warcio test will skip" >&2; exit 0; }
mkdir -p "$target"
if ! npm install --prefix "$target" --no-audit --no-fund --silent "warcio@$version" >&2; then
    echo "setup-warc-reader: warcio could not be installed; the warcio test will skip" >&2
fi
exit 0
