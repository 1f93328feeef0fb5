#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBROOKWAVE_TESTS=OFF \
  -DBROOKWAVE_BENCH=OFF >/dev/null
cmake --build build --target brookwave
exec ./build/app/brookwave
