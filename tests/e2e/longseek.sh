#!/usr/bin/env bash
# FF clicked fast near the end of a 40-minute WMA: each landing is the decoding thread's work,
# a newer click replaces one not yet done, and the window answers throughout (its menu opens
# at once, between and after the clicks). The sound then goes on from the last click's place.
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
ffmpeg -v error -f lavfi -i "sine=f=440:d=2400:r=44100" -ac 2 -c:a wmav2 -b:a 64k \
  "$WORK/long.wma" || fail "the long WMA could not be made"

SDL_AUDIODRIVER=pipewire "$BROOKWAVE" "$WORK/long.wma" >"$WORK/player.log" 2>&1 &
PLAYER=$!
PIDS+=($PLAYER)
wait_for 15 main_window || fail "no main window appeared"
MAIN=$(main_window)
window_home
mpris() {
  gdbus call --session --dest org.mpris.MediaPlayer2.brookwave \
    --object-path /org/mpris/MediaPlayer2 --method "$@"
}
prop() { mpris org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"; }
track_id() { prop Metadata | grep -o "objectpath '[^']*'" | cut -d"'" -f2; }
position_ms() { echo $(($(prop Position | grep -o 'int64 -*[0-9]*' | cut -d' ' -f2) / 1000)); }
wait_for 30 track_id || fail "the file did not open"

# Near the end, playing.
mpris org.mpris.MediaPlayer2.Player.SetPosition "$(track_id)" 2390000000 >/dev/null ||
  fail "SetPosition failed"
mpris org.mpris.MediaPlayer2.Player.Play >/dev/null || fail "Play failed"
sleep 1

closed=$(region 150 3 200 15)
menu_open() { [ "$(region 150 3 200 15)" != "$closed" ]; }
menu_closed() { [ "$(region 150 3 200 15)" = "$closed" ]; }
# The menu opened and closed by the mouse; prints how long the opening took.
menu_answers() {
  local clicked=$EPOCHREALTIME
  click 130 10
  wait_for 10 menu_open || fail "the menu did not open ($1)"
  awk "BEGIN {printf \"%.2f\", $EPOCHREALTIME - $clicked}"
  click 130 10
  wait_for 10 menu_closed || fail "the menu did not close ($1)"
}
# The same with nothing to decode, for comparison (the time includes taking screenshots).
echo "with no clicks the menu opened in $(menu_answers "before the clicks") s"
for round in 1 2; do
  xdotool mousemove --window "$MAIN" 383 38 click --repeat 5 --delay 100 1  # FF x5
  echo "round $round: five FF clicks, then the menu opened in $(menu_answers "round $round") s"
done
# From 2390 s on: a second of play, then ten clicks of 50 ms each and the play meanwhile
# (the end may have come by now).
at=$(position_ms)
echo "position after the clicks: $at ms"
[ "$at" -ge 2391500 ] || fail "the position is $at ms"
kill -0 "$PLAYER" || fail "the player ended"
echo "longseek: ok"
