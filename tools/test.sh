#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit and end-to-end
# tests of a normal build, then the unit tests again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a fixed run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/configure.sh
bash tools/install-deps.sh

jobs=$(nproc)
configure_tests build >/dev/null
cmake --build build -j "$jobs"
run_tests build -j "$jobs"

configure_sanitized_tests build-sanitize >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_tests build-sanitize -j "$jobs" -L unit

bash tools/fuzz.sh
