#!/usr/bin/env bash
# The sound server held up for a moment, again and again, while a file plays (a busy or
# virtual machine stalls it): the sound may pause, but none of the file is lost. Heard in
# order, it ends where the file stopped, no further ahead of the time heard than at the start.
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
song="$WORK/song.wav"
"$E2E_TOOL" wav "$song" 20000
record_start
if [ "$SERVER_OUTPUT" = default ]; then
  env -u SDL_AUDIODRIVER "$BROOKWAVE" "$song" >"$WORK/player.log" 2>&1 &
else
  SDL_AUDIODRIVER=$SERVER_OUTPUT "$BROOKWAVE" "$song" >"$WORK/player.log" 2>&1 &
fi
PLAYER=$!
PIDS+=($PLAYER)
wait_for 30 main_window || fail "no main window appeared"
heard_the_start() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$song" 0 1000)" -ge 1 ]; }
wait_for 30 heard_the_start || fail "the file's first second was never heard"
# The server's own process, held as a machine that is busy elsewhere holds it.
server=${SERVER_PIDS[0]}
for _ in $(seq 8); do
  kill -STOP "$server"
  sleep 0.3
  kill -CONT "$server"
  sleep 0.7
done
mpris org.mpris.MediaPlayer2.Player.Stop >/dev/null
wait_for 30 is_status Stopped || fail "Stop did not stop"
sleep 0.5 # the stop's fade-out reaches the sink
record_stop
read -r ahead end < <("$E2E_TOOL" ahead "$WORK/heard.raw" "$song")
echo "the file stood $ahead ms beyond the time heard; it stopped at $end ms"
[ "$end" -ge 5000 ] || fail "only $end ms of the file were played"
[ "$ahead" -ge -25 ] && [ "$ahead" -le 25 ] ||
  fail "the sound lost $ahead ms of the file while the server was held up;" \
    "where the sound went on from elsewhere (ms heard, ms ahead, how):" \
    "$("$E2E_TOOL" jumps "$WORK/heard.raw" "$song" | paste -sd ' ')"
mpris org.mpris.MediaPlayer2.Quit >/dev/null
expect_exit_0
echo "holdup: ok"
