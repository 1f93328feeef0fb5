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

# The end-to-end tests once more while two CPU-bound processes load the machine: a test
# that waits a fixed time or counts on the machine's speed fails here, not on a user's
# machine. The load is the sanitized build's compilers, then stress-ng for as long as the
# tests still run.
configure_sanitized_tests build-sanitize >/dev/null
logs=$(mktemp -d)
run_tests build -L e2e >"$logs/e2e" 2>&1 &
e2e=$!
stress=""
trap 'kill $e2e $stress 2>/dev/null || true' EXIT
built=0
cmake --build build-sanitize -j "$jobs" >"$logs/build" 2>&1 || built=$?
if [ "$built" = 0 ] && kill -0 "$e2e" 2>/dev/null; then
  stress-ng --cpu 2 --timeout 3600 >/dev/null 2>&1 &
  stress=$!
fi
passed=0
wait "$e2e" || passed=$?
[ -z "$stress" ] || kill "$stress" 2>/dev/null || true
trap - EXIT
echo "=== the end-to-end tests on a loaded machine"
cat "$logs/e2e"
echo "=== the sanitized build"
tail -n 40 "$logs/build"
rm -rf "$logs"
[ "$passed" = 0 ] || exit "$passed"
[ "$built" = 0 ] || exit "$built"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_tests build-sanitize -j "$jobs" -L unit

bash tools/fuzz.sh
