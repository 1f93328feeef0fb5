#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Brookwave need. Does
# nothing when they are all present, so it is cheap to run before every build.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libfontconfig-dev libxcb1-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libsdl2-dev libasound2-dev libpipewire-0.3-dev
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  fonts-wine fonts-roboto-unhinted fonts-comic-neue
  xvfb openbox xdotool x11-utils imagemagick ffmpeg
  dpkg-dev file desktop-file-utils appstream shared-mime-info
  pipewire pipewire-pulse wireplumber pulseaudio-utils dbus
  # gdbus: the end-to-end tests call and watch the player on the session bus.
  libglib2.0-bin
  at-spi2-core python3-pyatspi
  # The clients users run against the player: a screen reader and the media keys' tool.
  orca speech-dispatcher playerctl
  fuse3 python3-fusepy
  sway grim wtype qt6-wayland libwayland-dev
  # The end-to-end tests run a second time on a machine kept busy.
  stress-ng
)
# bench/window_bench's probes read X11 directly.
if [ "${1:-}" = "--bench" ]; then
  packages+=(libx11-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
# sudo drops the environment, so the setting goes through env on the far side of it.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
