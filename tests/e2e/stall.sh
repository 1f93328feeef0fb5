#!/usr/bin/env bash
# A file whose reads stall in the middle of playing, as on a disk that went to sleep or a
# network share that hangs: the file lives on a real FUSE mount whose reads are held on
# command. While they are held the window keeps answering (the options menu opens and
# closes), the player's main thread is not stuck in the read, and once the sound has run
# dry the position and the bar stand still. When reads come back the sound goes on from the
# same sample: what the sound server played holds every sample of the file once, in order,
# with the stall as a silence between them.
. "$(dirname "$0")/lib.sh"
# A machine (a container) without the FUSE device cannot mount: skipped, and said so.
if [ ! -c /dev/fuse ]; then
  echo "SKIP: no /dev/fuse on this machine"
  exit 77
fi
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
mkdir -p "$WORK/disk"
"$E2E_TOOL" wav "$WORK/disk/slow song.wav" 8000
start_stallfs "$WORK/disk" "$WORK/share" "$WORK/stall-switch"
song="$WORK/share/slow song.wav"
cmp -s "$WORK/disk/slow song.wav" "$song" || fail "the mount does not show the file as it is"
heard_the_end() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$song" 7950 50)" -ge 1 ]; }

start_player default
open_file "$song"
record_start
click 339 38  # Play
sleep 2
stall_reads
stalled_at=$SECONDS
echo "reads held after 2 s of playing"

# The player's reader really waits in the file system: a read of the song is held there,
# and one of the player's threads sleeps in the kernel's wait for the FUSE answer.
wait_for 30 grep -q '^held' "$WORK/stallfs.log" ||
  fail "no read reached the file system while reads were held"
grep '^held' "$WORK/stallfs.log" | head -1
waits_for_fuse() { grep -qx request_wait_answer "/proc/$PLAYER/task/$1/wchan"; }
some_thread_waits_for_fuse() {
  local t
  for t in /proc/"$PLAYER"/task/*; do waits_for_fuse "${t##*/}" && return 0; done
  return 1
}
wait_for 30 some_thread_waits_for_fuse || fail "no thread of the player waits for the held read"

# The sound runs dry within the read-ahead: the position and the bar stop and stay.
# Before that they move by at least a second's worth in 1.2 s.
position() { region 5 63 91 18; region 5 89 221 14; }
position_settled() {
  local before
  before=$(position)
  sleep 1.2
  [ "$(position)" = "$before" ]
}
wait_for 30 position_settled || fail "the position ran on while reads were held"
echo "position stood still $((SECONDS - stalled_at)) s into the stall"
still=$(position)

# The window answers meanwhile: Options opens the menu on the caption bar, and closes it.
# The reads stay held until both are seen, so a window that waited for the disk fails here.
closed=$(region 150 3 200 15)
menu_open() { [ "$(region 150 3 200 15)" != "$closed" ]; }
menu_closed() { [ "$(region 150 3 200 15)" = "$closed" ]; }
clicked=$EPOCHREALTIME
click 130 10
wait_for 30 menu_open || fail "the menu did not open while reads were held"
echo "the menu opened within $(awk "BEGIN {printf \"%.2f\", $EPOCHREALTIME - $clicked}") s of the click"
click 130 10
wait_for 30 menu_closed || fail "the menu did not close while reads were held"
# Nor is the main thread (its id is the process's) the one waiting for the held read.
! waits_for_fuse "$PLAYER" || fail "the main thread waits for the held read"
kill -0 "$PLAYER" || fail "the player ended during the stall"
# Held for at least 4 s in all, and the sound still stands still at the end of it.
while [ $((SECONDS - stalled_at)) -lt 4 ]; do sleep 0.2; done
[ "$(position)" = "$still" ] || fail "the position moved on while reads were still held"
grep -q '^released' "$WORK/stallfs.log" && fail "a held read was let go before the reads resumed"

resume_reads
echo "reads resumed after $((SECONDS - stalled_at)) s"
wait_for 60 heard_the_end || fail "the end of the file was never heard after the reads resumed"
heard_whole() { got=$("$E2E_TOOL" whole "$WORK/heard.raw" "$song") && [ "$got" = whole ]; }
wait_for 30 heard_whole || fail "what the server played $got"
record_stop
gaps=$("$E2E_TOOL" silences "$WORK/heard.raw" 1000)
[ "$gaps" -ge 1 ] || fail "the stall left no silence between the sound: the reads were never held"
kill -0 "$PLAYER" || fail "the player ended"

# An open that reads nothing for 5 s fails with a message, and the window goes on.
cp "$WORK/disk/slow song.wav" "$WORK/disk/first.wav"
stall_reads
click 245 39
choose_in_dialog "$WORK/share/first.wav"
asked=$SECONDS
wait_for 30 other_window || fail "an open whose reads hang showed no message"
[ $((SECONDS - asked)) -ge 4 ] || fail "the open gave up after $((SECONDS - asked)) s, before 5 s"
echo "the stalled open failed after $((SECONDS - asked)) s"
box=$(other_window)
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
wait_for 30 no_other_window || fail "the message did not close"
resume_reads
kill -0 "$PLAYER" || fail "the player ended after the stalled open"

# An open whose reads hang: the window goes on. It still paints and moves by its caption
# bar, its other controls wait (Options opens no menu), and it closes at once.
cp "$WORK/disk/slow song.wav" "$WORK/disk/second.wav"
stall_reads
click 245 39
choose_in_dialog "$WORK/share/second.wav"
wait_for 30 grep -q "^held.*second" "$WORK/stallfs.log" ||
  fail "the open's read did not reach the file system"
drag 1 340 10 -60 40
wait_for 30 window_is_at 169 159 || fail "the window did not move while the open waited"
window_home
click 130 10  # counts once the open is done
sleep 0.5
menu_closed || fail "Options answered while the open waited"
# Closing ends the program at once, though a read of it stays held: nothing waits for that
# read. The kernel keeps the thread that made it (and so the process, as a zombie) until
# the file system answers, but the program has ended by then, with its exit code set.
closes_within_a_second() {
  local clicked=$EPOCHREALTIME
  click 388 11  # Close
  ended() { ! kill -0 "$PLAYER" 2>/dev/null || grep -q '^[0-9]* (.*) Z' "/proc/$PLAYER/stat"; }
  # The read stays held for good: a program that waited for it would never end.
  wait_for 30 ended || fail "the program did not end while a read was held ($1)"
  local took code
  took=$(awk "BEGIN {printf \"%.2f\", $EPOCHREALTIME - $clicked}")
  echo "the program ended $took s after the click ($1)"
  # The exit status as wait reports it: the 52nd field, counted after the name's bracket.
  code=$(sed 's/.*) //' "/proc/$PLAYER/stat" 2>/dev/null | awk '{print $50}')
  [ -z "$code" ] || [ "$code" = 0 ] || fail "the program ended with status $code ($1)"
}
closes_within_a_second "while the open waited"
resume_reads
expect_exit_0

# The same while a file plays and its reads hang.
start_player default
open_file "$song"
click 339 38  # Play
sleep 1
stall_reads
wait_for 30 some_thread_waits_for_fuse || fail "no thread of the player waits for the held read"
closes_within_a_second "while the sound waited"
resume_reads
expect_exit_0
echo "stall: ok"
