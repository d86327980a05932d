#!/usr/bin/env bash
# Sets everything up, builds, and starts the program. Arguments go to the
# program, e.g.: scripts/run.sh --batch --verbose
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build_dir=$(scripts/build.sh | tail -n 1)
exec "$build_dir/bin/quorvane" "$@"
