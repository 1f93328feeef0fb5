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
sleep 1.5
pos1=$(region 5 63 91 18)
bar1=$(region 5 89 221 14)
sleep 2.2
pos2=$(region 5 63 91 18)
bar2=$(region 5 89 221 14)
[ "$pos1" != "$pos2" ] || fail "the position did not move"
[ "$bar_before" != "$bar1" ] && [ "$bar1" != "$bar2" ] || fail "the bar did not follow"
sleep 3.5  # to the end

found=$("$E2E_TOOL" find "$WORK/out.raw" "$song" 1000 500)
[ "$found" -ge 1 ] || fail "the output does not hold the file's samples"
found=$("$E2E_TOOL" find "$WORK/out.raw" "$song" 5400 500)
[ "$found" -ge 1 ] || fail "the output does not hold the file's end"
echo "play: ok"
