#!/usr/bin/env bash
# Installs what is missing, builds the player and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/configure.sh
bash tools/install-deps.sh
configure_player build >/dev/null
cmake --build build --target brookwave
exec ./build/app/brookwave
