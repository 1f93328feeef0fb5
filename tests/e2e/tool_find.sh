#!/usr/bin/env bash
# The e2e tool must look for exactly the block it is asked for: a recording that
# holds only the file's samples from 1000 ms for 500 ms has that block once, and not the
# block 10 ms earlier.
set -euo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/brookwave-tool-XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$E2E_TOOL" wav "$dir/tune.wav" 2000
# The WAV's samples start 8 bytes after its "data" tag; 44.1 kHz stereo is 176400 bytes a second.
data=$(grep -m1 -obUa data "$dir/tune.wav" | cut -d: -f1)
dd if="$dir/tune.wav" of="$dir/rec.raw" iflag=skip_bytes,count_bytes status=none \
  skip=$((data + 8 + 176400)) count=$((176400 / 2))
found=$("$E2E_TOOL" find "$dir/rec.raw" "$dir/tune.wav" 1000 500)
early=$("$E2E_TOOL" find "$dir/rec.raw" "$dir/tune.wav" 990 500)
echo "block at 1000 ms found $found time(s), at 990 ms $early"
[ "$found" = 1 ] && [ "$early" = 0 ]

# "whole" takes pauses (silence) for nothing, and a lost or repeated stretch longer than a
# pause's fades for a fault.
pcm() { dd if="$dir/tune.wav" iflag=skip_bytes,count_bytes status=none skip=$((data + 8 + $1)) count="$2"; }
silence() { head -c "$1" /dev/zero; }
second=176400 whole=$((2 * 176400))
{ silence 4000; pcm 0 $second; silence 44100; pcm $second $second; silence 4000; } >"$dir/paused.raw"
{ pcm 0 $second; pcm $((second + 4000)) $((second - 4000)); } >"$dir/lost.raw"
{ pcm 0 $second; pcm $((second - 4000)) $((second + 4000)); } >"$dir/repeated.raw"
pcm 0 $((whole - 4000)) >"$dir/short.raw"
for case in paused:whole lost:"heard differs from the file at frame 44100" \
  repeated:"heard differs from the file at frame 44100" \
  short:"heard differs from the file at frame 87200"; do
  got=$("$E2E_TOOL" whole "$dir/${case%%:*}.raw" "$dir/tune.wav")
  echo "${case%%:*}: $got"
  [ "$got" = "${case#*:}" ]
done
