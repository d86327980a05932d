#!/usr/bin/env bash
# Sets everything up, builds, and saves pictures of the window's six tabs,
# the splash and the About box into docs/, on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build_dir=$(scripts/build.sh | tail -n 1)
runtime=$(mktemp -d)
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    "$build_dir/tools/quorvane_screenshots" docs
rm -rf "$runtime"
