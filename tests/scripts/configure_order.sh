#!/usr/bin/env bash
# Configures one build directory as tools/run.sh does, then as tools/test.sh does, with the
# scripts' own commands: the first must leave ctest failing for want of tests, the second
# must bring the tests back. Only configures; nothing is built.
set -euo pipefail
source "$(dirname "$0")/../../tools/configure.sh"
dir=$(mktemp -d "${TMPDIR:-/tmp}/brookwave-configure-XXXXXX")
trap 'rm -rf "$dir"' EXIT

configure_player "$dir" >/dev/null
if run_tests "$dir" >/dev/null 2>&1; then
  echo "FAIL: ctest passed in a build directory without tests"
  exit 1
fi

configure_tests "$dir" >/dev/null
listed=$(run_tests "$dir" -N | sed -n 's/^Total Tests: //p')
echo "tests after the player's configuration and then the tests': $listed"
[ "${listed:-0}" -gt 0 ] || { echo "FAIL: no tests"; exit 1; }
