#!/usr/bin/env bash
# A 40-minute WMA, whose open measures the whole file: Play clicked while it opens counts
# once the open is done, and the file plays. Near its end, FF clicked fast: each landing
# is found from the packets the open measured, each click puts the file 50 ms further on,
# the window answers throughout (its menu opens between and after the clicks), and the
# sound then goes on from the last click's place.
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
ffmpeg -v error -f lavfi -i "sine=f=440:d=2400:r=44100" -ac 2 -c:a wmav2 -b:a 64k \
  "$WORK/long.wma" || fail "the long WMA could not be made"

env -u SDL_AUDIODRIVER "$BROOKWAVE" >"$WORK/player.log" 2>&1 &
PLAYER=$!
PIDS+=($PLAYER)
wait_for 30 main_window || fail "no main window appeared"
MAIN=$(main_window)
window_home
wait_for 30 mpris org.freedesktop.DBus.Peer.Ping || fail "the player is not on the bus"

# Chosen in the dialog, and Play clicked at once, while the file opens.
click 245 39
choose_in_dialog "$WORK/long.wma"
click 339 38
wait_for 60 is_status Playing || fail "Play clicked during the open did not play the file"
wait_for 30 track_id || fail "the file did not open"
echo "Play clicked while the file opened: $(status)"

gdbus monitor --session --dest org.mpris.MediaPlayer2.brookwave >"$WORK/signals.log" 2>&1 &
PIDS+=($!)
# Near the end, playing.
mpris org.mpris.MediaPlayer2.Player.SetPosition "$(track_id)" 2390000000 >/dev/null ||
  fail "SetPosition failed"
wait_for 30 grep -q 'Seeked (int64 2390000000,)' "$WORK/signals.log" ||
  fail "no Seeked for SetPosition: $(cat "$WORK/signals.log")"

closed=$(region 150 3 200 15)
menu_open() { [ "$(region 150 3 200 15)" != "$closed" ]; }
menu_closed() { [ "$(region 150 3 200 15)" = "$closed" ]; }
# The menu opened and closed by the mouse; prints how long the opening took.
menu_answers() {
  local clicked=$EPOCHREALTIME
  click 130 10
  wait_for 30 menu_open || fail "the menu did not open ($1)"
  awk "BEGIN {printf \"%.2f\", $EPOCHREALTIME - $clicked}"
  click 130 10
  wait_for 30 menu_closed || fail "the menu did not close ($1)"
}
# The same with no clicks before, for comparison (the time includes taking screenshots).
echo "with no clicks the menu opened in $(menu_answers "before the clicks") s"
for round in 1 2; do
  xdotool mousemove --window "$MAIN" 383 38 click --repeat 5 --delay 100 1  # FF x5
  echo "round $round: five FF clicks, then the menu opened in $(menu_answers "round $round") s"
done
seeked() { grep -o 'Seeked (int64 [0-9]*' "$WORK/signals.log" | awk '{print int($3 / 1000)}'; }
ten_more() { [ "$(seeked | wc -l)" -ge 11 ]; }
wait_for 30 ten_more || fail "not every FF click was told: $(seeked | tr '\n' ' ')"
echo "positions told: $(seeked | tr '\n' ' ')"
# Each click goes on 50 ms beyond where the one before had got to (1 ms for rounding).
seeked | awk 'NR > 1 && $1 < last + 49 { print "click " NR - 1 " went to " $1 " ms after " last " ms"; bad = 1 }
  { last = $1 } END { exit bad }' || fail "an FF click did not skip its 50 ms"
last=$(seeked | tail -n 1)
on_from_last() { [ "$(position_ms)" -ge $((last + 300)) ]; }
wait_for 30 on_from_last || fail "the sound did not go on from $last ms: at $(position_ms) ms"
is_status Playing || fail "not playing after the clicks: $(status)"
kill -0 "$PLAYER" || fail "the player ended"
echo "longseek: ok"
