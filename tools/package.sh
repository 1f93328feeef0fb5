#!/usr/bin/env bash
# Installs what is missing, builds the Debian package in build-package/ and installs it with
# apt, which pulls in every library and font package it depends on. Remove it again with
# `apt remove brookwave`.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/configure.sh
bash tools/install-deps.sh

configure_package build-package >/dev/null
cmake --build build-package
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls "$PWD"/build-package/brookwave_*_"$(dpkg --print-architecture)".deb)
echo "Built $deb"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
