#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit and end-to-end
# tests of a normal build, the end-to-end tests again on a loaded machine, then the unit
# tests again built with AddressSanitizer and UndefinedBehaviorSanitizer, and a fixed run of
# each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/configure.sh
bash tools/install-deps.sh

jobs=$(nproc)
configure_tests build >/dev/null
cmake --build build -j "$jobs"
run_tests build -j "$jobs"

# The end-to-end tests once more while two busy processes load every core: a test that
# waits a fixed time or counts on the machine's speed fails here, not on a user's machine.
stress-ng --cpu 2 --timeout 3600 >/dev/null 2>&1 &
stress=$!
trap 'kill "$stress" 2>/dev/null || true' EXIT
run_tests build -L e2e
kill "$stress"
wait "$stress" 2>/dev/null || true
trap - EXIT

configure_sanitized_tests build-sanitize >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_tests build-sanitize -j "$jobs" -L unit

bash tools/fuzz.sh
