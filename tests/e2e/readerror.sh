#!/usr/bin/env bash
# Reads that fail while a file plays, as on a disk with a bad stretch or a share that drops
# out, on a real FUSE mount whose reads fail with EIO on command. Failing for a moment, they
# are tried again: the sound waits and goes on, every sample of the file heard once, and
# nothing is said. Failing for good, the file ends where its sound could still be read, as
# at its end, and the player says why in one box; the window goes on.
. "$(dirname "$0")/lib.sh"
if [ ! -c /dev/fuse ]; then
  echo "SKIP: no /dev/fuse on this machine"
  exit 77
fi
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
start_accessibility
mkdir -p "$WORK/disk"
"$E2E_TOOL" wav "$WORK/disk/song.wav" 6000
cp "$WORK/disk/song.wav" "$WORK/disk/again.wav"
start_stallfs "$WORK/disk" "$WORK/share" "$WORK/switch"
app=$(basename "$BROOKWAVE")
start_player "$SERVER_OUTPUT"
atspi wait "$app" application "$app" 15 || fail "the player is not on the accessibility bus"

# A moment of failing reads: retried, nothing lost.
song="$WORK/share/song.wav"
open_file "$song"
record_start
click 339 38  # Play
sleep 1.5
fail_reads
wait_for 30 grep -q '^failed' "$WORK/stallfs.log" || fail "no read failed"
sleep 2
resume_reads
echo "reads failed for 2 s"
heard_the_end() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$song" 5950 50)" -ge 1 ]; }
wait_for 30 heard_the_end || fail "the end of the file was never heard after the reads came back"
heard_whole() { got=$("$E2E_TOOL" whole "$WORK/heard.raw" "$song") && [ "$got" = whole ]; }
wait_for 30 heard_whole || fail "what the server played $got"
record_stop
no_other_window || fail "a box came up for reads that came back"

# Reads that fail for good: the sound ends where it could be read, and one box says why.
again="$WORK/share/again.wav"
open_file "$again"
record_start
click 339 38  # Play
sleep 1.5
fail_reads
failed_at=$SECONDS
wait_for 30 other_window || fail "no box said that the file could no longer be read"
echo "the box came $((SECONDS - failed_at)) s after the reads began to fail"
tree=$(atspi tree "$app")
grep -q "could not be read any further" <<<"$tree" || fail "the box does not say why:
$tree"
box=$(other_window)
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
wait_for 30 no_other_window || fail "the box did not close"
sleep 3
no_other_window || fail "a second box came"
record_stop
# What was heard is the file's start, up to where the reads failed, and nothing after.
# (Compared with the file on the disk below: the mount fails its reads still.)
[ "$("$E2E_TOOL" find "$WORK/heard.raw" "$WORK/disk/again.wav" 0 1000)" -ge 1 ] ||
  fail "the file's first second was not heard"
[ "$("$E2E_TOOL" find "$WORK/heard.raw" "$WORK/disk/again.wav" 5950 50)" = 0 ] ||
  fail "the file's end was heard, though its reads failed"
resume_reads

# The window goes on: the file plays again once it can be read.
record_start
click 339 38  # Play: at its end it starts over
played_again() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$again" 0 1000)" -ge 1 ]; }
wait_for 30 played_again || fail "the file did not play again once its reads came back"
record_stop
kill -0 "$PLAYER" || fail "the player ended"
echo "readerror: ok"
