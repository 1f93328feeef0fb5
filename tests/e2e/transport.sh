#!/usr/bin/env bash
# The transport buttons on the real window: Play, Pause, Pause, Stop, Play, RW, FF. The
# disk output shows the pauses as silence and the file's start twice: once at the first
# Play, once after the rewind.
. "$(dirname "$0")/lib.sh"
start_display
song="$WORK/tune.wav"
"$E2E_TOOL" wav "$song" 8000
start_player
open_file "$song"

click 339 38; sleep 1.0   # Play
click 299 70; sleep 0.8   # Pause
click 299 70; sleep 0.8   # Pause again: plays on
click 368 70; sleep 0.8   # Stop
click 339 38; sleep 0.8   # Play: on from where it stopped
click 288 38; sleep 0.5   # RW: stopped at the start
click 383 38              # FF: plays from 50 ms
played_again() { [ "$("$E2E_TOOL" find "$WORK/out.raw" "$song" 60 300)" -ge 2 ]; }
wait_for 30 played_again ||
  fail "after RW and FF the file did not play again near its start"
kill -0 "$PLAYER" || fail "the player ended"

starts=$("$E2E_TOOL" find "$WORK/out.raw" "$song" 0 40)
[ "$starts" -ge 1 ] || fail "the file's start was never played"
gaps=$("$E2E_TOOL" silences "$WORK/out.raw" 300)
[ "$gaps" -ge 2 ] || fail "the pause and the stop left no silence ($gaps)"
echo "transport: ok"
