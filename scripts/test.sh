#!/usr/bin/env bash
# Sets everything up, builds, and runs every test headless.
# Extra arguments go to ctest, e.g.: scripts/test.sh -R test_store
# With CI=true or QUORVANE_FULL=1 it goes on, once those pass, to build and
# run every test again under AddressSanitizer and UBSan (build-sanitize/), and
# to run each fuzz harness for 60 s (scripts/fuzz.sh, build-fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/setup-warc-reader.sh

run_suite() {
    local build_dir
    build_dir=$(scripts/build.sh | tail -n 1)
    (cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@")
}

run_suite "$@"
if [ "${CI:-}" = true ] || [ "${QUORVANE_FULL:-0}" = 1 ]; then
    if [ "${QUORVANE_SANITIZE:-0}" != 1 ]; then
        echo "== The tests again, under AddressSanitizer and UBSan" >&2
        QUORVANE_SANITIZE=1 run_suite "$@"
    fi
    echo "== Each fuzz harness for 60 s" >&2
    scripts/fuzz.sh 60
fi
