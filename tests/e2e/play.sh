#!/usr/bin/env bash
# Open a file through the real dialog, see its path and length, play it, see the position
# and the bar move, and find the file's own samples in what the output received.
. "$(dirname "$0")/lib.sh"
start_display
song="$WORK/music/a song.wav"
mkdir -p "$WORK/music"
"$E2E_TOOL" wav "$song" 6000
start_player

region_plain 5 28 222 31 || fail "the file box is not empty at start"
region_plain 125 63 79 18 || fail "the length box is not empty at start"
open_file "$song"
region_plain 5 28 222 31 && fail "the file box shows no path"
region_plain 125 63 79 18 && fail "the length box shows no length"
bar_before=$(region 5 89 221 14)

click 339 38  # Play
bar_moved() { [ "$(region 5 89 221 14)" != "$1" ]; }
wait_for 30 bar_moved "$bar_before" || fail "the bar did not follow"
pos1=$(region 5 63 91 18)
bar1=$(region 5 89 221 14)
position_moved() { [ "$(region 5 63 91 18)" != "$pos1" ]; }
wait_for 30 position_moved || fail "the position did not move"
wait_for 30 bar_moved "$bar1" || fail "the bar did not follow on"

holds() { [ "$("$E2E_TOOL" find "$WORK/out.raw" "$song" "$1" 500)" -ge 1 ]; }
wait_for 60 holds 5400 || fail "the output does not hold the file's end"
holds 1000 || fail "the output does not hold the file's samples"
echo "play: ok"
