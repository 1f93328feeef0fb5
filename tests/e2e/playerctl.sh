#!/usr/bin/env bash
# The player as playerctl, the desktop's command-line client of the media interface, sees
# and drives it on a private session bus, its sound played through a private sound server
# and recorded there: the status and the tags of a file given on the command line (which
# plays); where the position is after Stop and after Play, by playerctl (once, and
# following the signals as a panel's widget does), by the window's own position text and by
# where the recorded sound stopped; a jump to the very end while playing, which ends there;
# and open: a good file plays, a bad one comes back as an error and the sound goes on
# without a break. playerctl's answers are printed as they come.
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
start_accessibility
app=$(basename "$BROOKWAVE")

"$E2E_TOOL" mp3 "$WORK/plain.mp3" 20000
SONG="$WORK/a song.mp3"
ffmpeg -loglevel error -i "$WORK/plain.mp3" -c copy -metadata title="Morning Tune" \
  -metadata artist="The Brook" -metadata album="Waves" "$SONG"
"$E2E_TOOL" wav "$WORK/other.wav" 5000
"$E2E_TOOL" random "$WORK/noise.mp3" 5000
fade=5 # the milliseconds each halt fades out over, heard but not counted

# pc ARGS: playerctl's answer to ARGS for the player, printed with it; its exit status is
# in $pc_code.
pc() {
  pc_code=0
  pc_out=$(playerctl -p brookwave "$@" 2>&1) || pc_code=$?
  echo "playerctl $* -> ${pc_out:-(nothing)}$([ "$pc_code" = 0 ] || echo " [exit $pc_code]")" >&2
  printf '%s' "$pc_out"
}
pc_is() { [ "$(pc "${@:2}" 2>/dev/null)" = "$1" ]; }
# The position as the window shows it, in whole seconds, read as a screen reader reads it
# ("2 seconds").
window_seconds() {
  local said
  said=$(atspi text "$app" text Position)
  echo "${said%% *}"
}
window_shows() { [ "$(window_seconds)" = "$1" ]; }
# While playing: the window's seconds lag the position by a tick at most.
window_follows() {
  local shown lag
  shown=$(window_seconds)
  lag=$(($(position_ms) / 1000 - shown))
  [ "$lag" -ge 0 ] && [ "$lag" -le 1 ]
}
reached() { [ "$(position_ms)" -ge "$1" ]; }
# ahead RAW: how far the file stood beyond the time heard in RAW, and where it stopped (ms).
ahead() { "$E2E_TOOL" ahead "$1" "$SONG"; }

# A file on the command line ("Open with" while no player runs) plays.
record_start
env -u SDL_AUDIODRIVER "$BROOKWAVE" "$SONG" >"$WORK/player.log" 2>&1 &
PLAYER=$!
PIDS+=($PLAYER)
wait_for 30 main_window || fail "no main window appeared"
MAIN=$(main_window)
atspi wait "$app" text Position 30 || fail "the player is not on the accessibility bus"
wait_for 30 pc_is Playing status || fail "the file on the command line does not play: $(pc status)"
# A client that follows the position, as a panel's widget does: it counts on from what the
# signals told it.
playerctl -p brookwave --follow position >"$WORK/follow.log" 2>&1 &
PIDS+=($!)

for key in title:'Morning Tune' artist:'The Brook' album:Waves; do
  got=$(pc metadata "${key%%:*}")
  [ "$got" = "${key#*:}" ] || fail "metadata ${key%%:*}: '$got'"
done
pc metadata >/dev/null
grep -q "xesam:url *file://" <<<"$pc_out" || fail "no url in the metadata: $pc_out"

# Stop at about 2 s: the position stays there.
wait_for 30 reached 2000 || fail "the position stays at $(position_ms) ms"
pc stop >/dev/null
[ "$pc_code" = 0 ] || fail "stop: $pc_out"
got=$(pc status)
[ "$got" = Stopped ] || fail "status after stop: $got"
stopped=$(position_ms)
pc position >/dev/null # playerctl takes every stopped player to stand at 0
wait_for 20 window_shows $((stopped / 1000)) ||
  fail "stopped at $stopped ms, the window shows $(window_seconds) s"
record_stop
mv "$WORK/heard.raw" "$WORK/heard1.raw"
read -r _ end < <(ahead "$WORK/heard1.raw")
echo "stopped: the media interface says $stopped ms, the window $(window_seconds) s, the sound stopped at $end ms of the file"
[ "$stopped" -ge $((end - fade - 25)) ] && [ "$stopped" -le $((end + 25)) ] ||
  fail "the sound stopped at $end ms, the position says $stopped ms"

# Play goes on from there, and playerctl says so, following or asked afresh.
record_start
pc play >/dev/null
got=$(pc status)
[ "$got" = Playing ] || fail "status after play: $got"
at=$(pc position)
awk -v p="$at" -v s="$stopped" 'BEGIN { exit !(p * 1000 >= s && p * 1000 < s + 2000) }' ||
  fail "playerctl says $at s after play, the position was $stopped ms"
followed() { awk -v s="$stopped" 'END { exit !($1 * 1000 >= s) }' "$WORK/follow.log"; }
wait_for 20 followed || fail "following, playerctl counts from $(tail -1 "$WORK/follow.log") s"
echo "followed after play: $(tail -1 "$WORK/follow.log") s"
wait_for 30 reached $((stopped + 2000)) || fail "the position stays at $(position_ms) ms"
wait_for 20 window_follows || fail "at $(position_ms) ms the window shows $(window_seconds) s"
pc stop >/dev/null
again=$(position_ms)
wait_for 20 window_shows $((again / 1000)) || fail "stopped at $again ms, the window shows $(window_seconds) s"
record_stop
cat "$WORK/heard1.raw" "$WORK/heard.raw" >"$WORK/both.raw"
read -r skipped end < <(ahead "$WORK/both.raw")
echo "stopped again: the media interface says $again ms, the sound stopped at $end ms; the file stood $skipped ms beyond the time heard"
# The stop's fade-out was heard and then played again from where it began.
[ "$skipped" -ge $((-fade - 25)) ] && [ "$skipped" -le 25 ] ||
  fail "Play after Stop did not go on from where it stopped: $skipped ms"
[ "$again" -ge $((end - fade - 25)) ] && [ "$again" -le $((end + 25)) ] ||
  fail "the sound stopped at $end ms, the position says $again ms"

# The position set to the length while playing: the file ends there, stopped.
pc play >/dev/null
wait_for 20 is_status Playing || fail "play: $(status)"
pc position 20 >/dev/null
[ "$pc_code" = 0 ] || fail "position 20: $pc_out"
wait_for 20 is_status Stopped || fail "set to its length, the file is $(status)"
[ "$(position_ms)" = 20000 ] || fail "set to its length, the file stands at $(position_ms) ms"
wait_for 20 window_shows 20 || fail "at the end the window shows $(window_seconds) s"
is_status Stopped && [ "$(position_ms)" = 20000 ] ||
  fail "after a tick the file is $(status) at $(position_ms) ms"
echo "position 20 while playing: $(status) at $(position_ms) ms, the window shows $(window_seconds) s; playerctl says $(pc status) $(pc position)"

# A bad file handed over: the error comes back, and the sound goes on, not started again and
# nothing skipped. (Breaks in it are printed, not judged: a busy machine's sound server may
# lose a period.)
rm -f "$WORK/heard.raw"
record_start
pc play >/dev/null # from the end: again from the start
wait_for 30 reached 1000 || fail "the position stays at $(position_ms) ms"
track=$(track_id)
for bad in "$WORK/missing.mp3" "$WORK/noise.mp3"; do
  pc open "$bad" >/dev/null
  [ "$pc_code" != 0 ] || fail "open $bad: no error"
  grep -q 'org.freedesktop.DBus.Error.Failed: ' <<<"$pc_out" || fail "open $bad: $pc_out"
done
got=$(pc status)
[ "$got" = Playing ] || fail "a bad file stopped the sound: $got"
[ "$(track_id)" = "$track" ] || fail "a bad file changed the track to $(track_id)"
got=$(pc metadata title)
[ "$got" = "Morning Tune" ] || fail "a bad file changed the title to $got"
[ "$(atspi text "$app" text File)" = "$SONG" ] ||
  fail "the path box reads '$(atspi text "$app" text File)'"
no_other_window || fail "a failure through the bus showed a box"
wait_for 30 reached 3000 || fail "the position stays at $(position_ms) ms"
pc stop >/dev/null
record_stop
read -r skipped end < <(ahead "$WORK/heard.raw")
gaps=$("$E2E_TOOL" silences "$WORK/heard.raw" 20)
starts=$("$E2E_TOOL" find "$WORK/heard.raw" "$SONG" 0 40)
echo "bad files handed over while playing: the file stood $skipped ms beyond the time heard at $end ms; its start heard $starts times; $gaps breaks in the sound"
[ "$starts" = 1 ] || fail "the file's start was heard $starts times"
[ "$skipped" -ge -100 ] && [ "$skipped" -le 100 ] || fail "the sound jumped by $skipped ms"

# A good file handed over plays.
rm -f "$WORK/heard.raw"
record_start
pc open "$WORK/other.wav" >/dev/null
[ "$pc_code" = 0 ] || fail "open a good file: $pc_out"
got=$(pc status)
[ "$got" = Playing ] || fail "the file opened does not play: $got"
got=$(pc metadata title)
[ "$got" = other.wav ] || fail "the file opened is $got"
heard_other() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$WORK/other.wav" 300 200)" -ge 1 ]; }
wait_for 30 heard_other || fail "the file opened was not heard"
record_stop
echo "open of a good file: playing $(pc metadata title), heard"
echo "following, playerctl said: $(tr '\n' ' ' <"$WORK/follow.log")"

mpris org.mpris.MediaPlayer2.Quit >/dev/null
expect_exit_0
[ ! -s "$WORK/player.log" ] || fail "the player said: $(cat "$WORK/player.log")"
echo "playerctl: ok"
