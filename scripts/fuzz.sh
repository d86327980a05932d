#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang, AddressSanitizer and
# UBSan into build-fuzz/, and runs each for the given number of seconds
# (default 60), as many at once as there are cores.
#   scripts/fuzz.sh [seconds] [harness...]     e.g. scripts/fuzz.sh 600 link_scan
# Each starts from its seeds in fuzz/corpus/<harness>/ and keeps what it
# finds in build-fuzz/corpus/<harness>/. An input that crashes a harness, or
# breaks one of its checks, is saved as build-fuzz/crashes/<harness>-*, and
# the script fails; rerun it with build-fuzz/fuzz/fuzz_<harness> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    for seeds in fuzz/corpus/*/; do
        harnesses+=("$(basename "$seeds")")
    done
fi

build_dir=build-fuzz
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_CXX_COMPILER=clang++-14 -DQUORVANE_FUZZ=ON -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_GUI=OFF \
    -DQUORVANE_BUILD_DEMO=OFF -DQUORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target fuzzers

mkdir -p "$build_dir/crashes" "$build_dir/logs" "$build_dir/tmp"
# The settings harness writes its files under here.
export TMPDIR=$PWD/$build_dir/tmp
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
    local harness=$1
    local corpus=$build_dir/corpus/$harness
    mkdir -p "$corpus"
    # -timeout: one input that takes this long is a finding of its own.
    "$build_dir/fuzz/fuzz_$harness" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build_dir/crashes/$harness-" \
        "$corpus" "fuzz/corpus/$harness" >"$build_dir/logs/$harness.log" 2>&1
}

failed=()
finish() {
    local harness=$1 pid=$2
    if wait "$pid"; then
        local runs
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build_dir/logs/$harness.log" | grep -o '[0-9]*$' || echo "?")
        echo "fuzz_$harness: ${seconds} s, $runs inputs, no finding"
    else
        echo "fuzz_$harness: FAILED, see $build_dir/logs/$harness.log" >&2
        grep -E 'ERROR|property does not hold|runtime error|Test unit written' "$build_dir/logs/$harness.log" | head -n 5 >&2 || true
        failed+=("$harness")
    fi
}

# All run for the same time, so the first started is the first to wait for.
names=()
pids=()
for harness in "${harnesses[@]}"; do
    [ -x "$build_dir/fuzz/fuzz_$harness" ] || { echo "no harness fuzz_$harness" >&2; exit 2; }
    if [ ${#pids[@]} -ge "$(nproc)" ]; then
        finish "${names[0]}" "${pids[0]}"
        names=("${names[@]:1}")
        pids=("${pids[@]:1}")
    fi
    run_one "$harness" &
    names+=("$harness")
    pids+=($!)
done
for i in "${!pids[@]}"; do
    finish "${names[$i]}" "${pids[$i]}"
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
