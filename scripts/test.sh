#!/usr/bin/env bash
# Sets everything up, builds, and runs every test headless.
# Extra arguments go to ctest, e.g.: scripts/test.sh -R test_store
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build_dir=$(scripts/build.sh | tail -n 1)
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" "$@"
