#!/usr/bin/env bash
# The sound server goes away while a file plays (a desktop's PipeWire stopped or crashed):
# the sound stops, one box says why, and the window goes on answering. The server started
# again before the next Play is the one that Play plays through, from where the sound
# stopped. Play pressed while there is no server says the same again.
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
start_accessibility
song="$WORK/song.wav"
"$E2E_TOOL" wav "$song" 20000
app=$(basename "$BROOKWAVE")
start_player default
atspi wait "$app" application "$app" 15 || fail "the player is not on the accessibility bus"
open_file "$song"
record_start
click 339 38  # Play
heard_the_start() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$song" 0 1000)" -ge 1 ]; }
wait_for 30 heard_the_start || fail "the file's first second was never heard"
record_stop

# One box, with the reason, and nothing else.
say_box_and_close() {
  wait_for 30 other_window || fail "no box said that the sound server went away ($1)"
  local tree box
  tree=$(atspi tree "$app")
  grep -q "The sound server went away" <<<"$tree" || fail "the box does not say why ($1):
$tree"
  box=$(other_window)
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_for 30 no_other_window || fail "the box did not close ($1)"
  sleep 2
  no_other_window || fail "a second box came ($1)"
}
stopped_at=$SECONDS
stop_sound_server
say_box_and_close "while playing"
echo "the box came $((SECONDS - stopped_at)) s after the server went away"
is_status Stopped || fail "the player says $(status) after the server went away"
at=$(position_ms)
[ "$at" -ge 1000 ] && [ "$at" -lt 20000 ] || fail "the position stands at $at ms"
echo "the sound stopped at $at ms"

# The window goes on: the options menu opens and closes.
closed=$(region 150 3 200 15)
menu_open() { [ "$(region 150 3 200 15)" != "$closed" ]; }
menu_closed() { [ "$(region 150 3 200 15)" = "$closed" ]; }
click 130 10
wait_for 30 menu_open || fail "the menu did not open after the server went away"
click 130 10
wait_for 30 menu_closed || fail "the menu did not close"

# Play with no server says so again.
click 339 38
say_box_and_close "Play with no server"

# The server comes back: Play plays through it, from where the sound stopped.
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start again"
record_start
click 339 38
wait_for 30 is_status Playing || fail "Play did not play once the server was back"
goes_on() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$song" $((at + 1000)) 1000)" -ge 1 ]; }
wait_for 30 goes_on || fail "the sound after $at ms was never heard through the server that came back"
record_stop
kill -0 "$PLAYER" || fail "the player ended"
echo "serverloss: ok"
