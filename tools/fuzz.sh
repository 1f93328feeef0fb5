#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan), seeds them with
# our own fixtures, the window description and every input that once broke something
# (tests/fuzz/regressions), and runs each target.
#   bash tools/fuzz.sh              a fixed number of inputs from a fixed seed: the same
#                                   inputs on every machine, so a finding is the change's
#   bash tools/fuzz.sh SECONDS      explores for that long per target from a fresh seed
# Fails when a target finds a crash, a leak or a broken promise; the input is kept in
# build-fuzz/findings/ (put it in tests/fuzz/regressions/ with the fix).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

source tools/configure.sh
bash tools/install-deps.sh
configure_fuzz build-fuzz >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target device_fuzz window_reader_fuzz fuzz_seeds

work=build-fuzz/run
rm -rf "$work"
mkdir -p "$work/device-seeds" "$work/device-corpus" "$work/reader-seeds" "$work/reader-corpus" \
  build-fuzz/findings
ASAN_OPTIONS=detect_leaks=0 build-fuzz/tests/fuzz/fuzz_seeds "$work/device-seeds"
cp app/resources/Form1.bwd "$work/reader-seeds/"

run() {
  local target=$1 runs=$2
  shift 2
  local budget
  if [[ -n $seconds ]]; then
    budget=(-max_total_time="$seconds")
    echo "fuzzing $target for ${seconds}s"
  else
    budget=(-seed=1 -runs="$runs")
    echo "fuzzing $target: $runs inputs from seed 1"
  fi
  "build-fuzz/tests/fuzz/$target" "${budget[@]}" -timeout=25 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/"$target"- "$@" 2>"$work/$target.log" ||
    { tail -40 "$work/$target.log"; echo "$target found a fault"; return 1; }
  grep -E "stat::number_of_executed_units|stat::new_units_added" "$work/$target.log"
}
# SDL is not used: the device runs on an output the target drives itself.
run device_fuzz 8000 -max_len=65536 "$work/device-corpus" "$work/device-seeds" \
  tests/fuzz/regressions/device
# Qt keeps caches for the process's life; those are not leaks of ours.
ASAN_OPTIONS=detect_leaks=0 run window_reader_fuzz 200000 -max_len=16384 "$work/reader-corpus" \
  "$work/reader-seeds"
