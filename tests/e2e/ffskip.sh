#!/usr/bin/env bash
# Twenty FF clicks while a file plays, through the real window and a desktop's sound server:
# each click skips its 50 ms, so the file ends up one second further on than the time it
# was heard, however much sound the server still held at each click and however busy the
# machine is. Where the sound stopped is where the media interface says the position is.
# For an MP3, a WAV and a WMA of a minute each.
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
"$E2E_TOOL" wav "$WORK/tune.wav" 60000
"$E2E_TOOL" mp3 "$WORK/tune.mp3" 60000
ffmpeg -v error -i "$WORK/tune.wav" -c:a wmav2 -b:a 128k "$WORK/tune.wma" ||
  fail "the WMA could not be made"

opened() { prop Metadata | grep -q "tune.$1"; }
fade=5  # the milliseconds each halt fades out over, heard but not counted

for kind in mp3 wav wma; do
  song="$WORK/tune.$kind"
  rm -f "$WORK/heard.raw"
  # A file given on the command line plays from its start once open: heard from there.
  record_start
  env -u SDL_AUDIODRIVER "$BROOKWAVE" "$song" >"$WORK/player.log" 2>&1 &
  PLAYER=$!
  PIDS+=($PLAYER)
  wait_for 30 main_window || fail "$kind: no main window appeared"
  MAIN=$(main_window)
  window_home
  wait_for 30 opened "$kind" || fail "$kind: the file did not open"
  wait_for 30 is_status Playing || fail "$kind: the file did not play"
  for _ in $(seq 20); do
    xdotool mousemove $((229 + 383)) $((119 + 38)) click 1 # FF
    sleep 0.3
  done
  sleep 0.5
  click 368 70 # Stop
  wait_for 30 is_status Stopped || fail "$kind: Stop did not stop"
  at=$(position_ms)
  sleep 0.5 # the stop's fade-out reaches the sink
  record_stop
  read -r ahead end < <("$E2E_TOOL" ahead "$WORK/heard.raw" "$song")
  echo "$kind: the file stood $ahead ms beyond the time heard; it stopped at $end ms, the position says $at ms"
  # Each click skips 50 ms of the file, of which the fade-out plays the first few.
  want=$((20 * (50 - fade)))
  [ "$ahead" -ge $((want - 25)) ] && [ "$ahead" -le $((want + 25)) ] ||
    fail "$kind: twenty FF clicks put the file $ahead ms ahead of what was heard, not $want ms;" \
      "where the sound went on from elsewhere (ms heard, ms ahead, how):" \
      "$("$E2E_TOOL" jumps "$WORK/heard.raw" "$song" | paste -sd ' ')"
  [ "$at" -ge $((end - fade - 25)) ] && [ "$at" -le $((end + 25)) ] ||
    fail "$kind: the sound stopped at $end ms of the file, the position says $at ms"
  mpris org.mpris.MediaPlayer2.Quit >/dev/null
  expect_exit_0
done
echo "ffskip: ok"
