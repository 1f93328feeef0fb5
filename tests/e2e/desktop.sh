#!/usr/bin/env bash
# The player as the desktop drives it: its media interface on a real session bus (the
# properties, each command against what the private sound server played, the signals, and
# failures coming back as errors with no box), a file handed over on the command line (a
# path with spaces and non-ASCII letters, a file URL, a bad file), which plays, and one
# window: a second start hands its file over, which plays, or only raises the window, and
# ends with exit code 0.
. "$(dirname "$0")/lib.sh"
start_display

NAME=org.mpris.MediaPlayer2.brookwave
PLAYER_IF=org.mpris.MediaPlayer2.Player

# start_player_with [ARG]: the player through the sound server, given ARG.
start_player_with() {
  env -u SDL_AUDIODRIVER "$BROOKWAVE" "$@" >>"$WORK/player.log" 2>&1 &
  PLAYER=$!
  PIDS+=($PLAYER)
  wait_for 30 main_window || fail "no main window appeared for: $*"
  MAIN=$(main_window)
}
call_player() { mpris "$PLAYER_IF.$1" "${@:2}" >/dev/null || fail "$1 failed"; }
expect_status() { [ "$(status)" = "$1" ] || fail "status $(status), not $1 ($2)"; }
# Whether the position has got to at least $1 ms: the sound up to there has been heard.
reached() { [ "$(position_ms)" -ge "$1" ]; }
# heard FROM_MS MS: how often that part of $SONG is in what the sound server played.
heard() { "$E2E_TOOL" find "$WORK/heard.raw" "$SONG" "$1" "$2"; }
# Visible windows titled Brookwave, of any process: the main windows and their boxes.
brookwave_windows() { xdotool search --onlyvisible --name '^Brookwave$' 2>/dev/null | wc -l; }
# wait_gone PID: the process ends (within 20 s), with exit code 0.
wait_gone() {
  wait_for 20 sh -c "! kill -0 $1" || fail "process $1 still runs after 20 s"
  local code=0
  wait "$1" || code=$?
  [ "$code" = 0 ] || fail "process $1 ended with exit code $code"
}
# The one box the window shows: its text is not read here, only that it is the only one and
# that OK closes it.
one_box_then_ok() {
  wait_for 30 other_window || fail "no failure box ($1)"
  sleep 0.5
  local boxes
  boxes=$(xdotool search --onlyvisible --pid "$PLAYER" 2>/dev/null | grep -vc "^$MAIN\$" || true)
  [ "$boxes" = 1 ] || fail "$boxes boxes ($1)"
  xdotool windowactivate --sync "$(other_window)" 2>/dev/null || true
  xdotool key Return
  wait_for 30 no_other_window || fail "the box did not close on OK ($1)"
  sleep 0.5
  no_other_window || fail "a second box came up ($1)"
}

# No session bus: the player starts as ever, says nothing, and each start has a window.
unset DBUS_SESSION_BUS_ADDRESS
start_player_with
first=$PLAYER
start_player_with
[ "$(brookwave_windows)" = 2 ] || fail "without a bus, two starts show $(brookwave_windows) windows"
[ ! -s "$WORK/player.log" ] || fail "without a bus the player said: $(cat "$WORK/player.log")"
kill "$first" "$PLAYER"
wait "$first" "$PLAYER" 2>/dev/null || true
echo "no bus: two starts, two windows, nothing said"

start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
SONG="$WORK/Müsik dir/a sông é.wav"
mkdir -p "$WORK/Müsik dir"
"$E2E_TOOL" wav "$WORK/plain.wav" 6000
# The same sound with a title among its tags.
ffmpeg -loglevel error -i "$WORK/plain.wav" -c copy -metadata title="Morning Tune" "$SONG"

# A path with spaces and non-ASCII letters on the command line.
start_player_with "$SONG"
wait_for 30 sh -c "gdbus call --session --dest $NAME --object-path /org/mpris/MediaPlayer2 \
  --method org.freedesktop.DBus.Properties.Get $PLAYER_IF Metadata | grep -q 'Morning Tune'" ||
  fail "the file on the command line did not open: $(prop Metadata)"
region_plain 5 28 222 31 && fail "the file box shows no path"
no_other_window || fail "a box came up for a good file"
wait_for 30 is_status Playing || fail "the file on the command line does not play: $(status)"
echo "command line path: $(status), $(prop Metadata)"
# Back to the start, stopped, for the commands below.
call_player Stop
call_player SetPosition "objectpath '$(track_id)'" 0

gdbus monitor --session --dest "$NAME" >"$WORK/signals.log" 2>&1 &
PIDS+=($!)
sleep 0.5

# The root interface, and the player's properties for the file just opened.
root=$(mpris org.freedesktop.DBus.Properties.GetAll org.mpris.MediaPlayer2)
echo "root: $root"
entry=$(basename "$DESKTOP_ENTRY" .desktop)
for want in "'Identity': <'Brookwave'>" "'DesktopEntry': <'$entry'>" "'CanQuit': <true>" \
  "'CanRaise': <true>" "'HasTrackList': <false>" "'SupportedUriSchemes': <['file']>" \
  "'audio/mpeg'" "'audio/x-ms-wma'" "'audio/x-wav'" "'audio/wav'"; do
  grep -qF "$want" <<<"$root" || fail "the root interface lacks $want"
done
all=$(mpris org.freedesktop.DBus.Properties.GetAll "$PLAYER_IF")
echo "player: $all"
url="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$SONG")"
for want in "'PlaybackStatus': <'Stopped'>" "'xesam:title': <'Morning Tune'>" \
  "'xesam:url': <'$url'>" "'mpris:length': <int64 6000000>" "'mpris:trackid': <objectpath '/" \
  "'Position': <int64 0>" "'CanPlay': <true>" "'CanPause': <true>" "'CanSeek': <true>" \
  "'CanControl': <true>" "'CanGoNext': <false>" "'CanGoPrevious': <false>" "'Rate': <1.0>" \
  "'MinimumRate': <1.0>" "'MaximumRate': <1.0>" "'Volume': <1.0>"; do
  grep -qF "$want" <<<"$all" || fail "the player interface lacks $want"
done
introspection=$(gdbus introspect --session --dest "$NAME" --object-path /org/mpris/MediaPlayer2)
for want in "Seek(in  x Offset)" "SetPosition(in  o TrackId" "OpenUri(in  s Uri)" "Seeked(x Position)" \
  "readonly d Volume"; do
  grep -qF "$want" <<<"$introspection" || fail "the description lacks $want"
done

# Each command against what the sound server played.
record_start
call_player Play
expect_status Playing "after Play"
wait_for 30 reached 300 || fail "Play: the position stays at $(position_ms) ms"
call_player Pause
expect_status Paused "after Pause"
at=$(position_ms)
sleep 0.8
[ "$(position_ms)" = "$at" ] || fail "paused at $at ms, the position moved on to $(position_ms) ms"
call_player Pause # paused already: stays paused
expect_status Paused "after a second Pause"
call_player PlayPause
expect_status Playing "after PlayPause"
wait_for 30 reached $((at + 100)) || fail "PlayPause: the position stays at $(position_ms) ms"
call_player PlayPause
expect_status Paused "after PlayPause again"
call_player Stop
expect_status Stopped "after Stop"
stopped_at=$(position_ms)
echo "paused at $at ms, stopped at $stopped_at ms"
[ "$stopped_at" -gt "$at" ] && [ "$stopped_at" -lt 3000 ] || fail "stopped at $stopped_at ms"
sleep 0.5 # stopped: a silence of its own before the next play
track=$(track_id)
call_player SetPosition "objectpath '$track'" 4000000
moved=$(position_ms)
[ "$moved" = 4000 ] || fail "SetPosition to 4 s left the position at $moved ms"
expect_status Stopped "after SetPosition while stopped"
call_player SetPosition "objectpath '/org/other/Track'" 1000000 # another track's: nothing
[ "$(position_ms)" = 4000 ] || fail "SetPosition of another track moved to $(position_ms) ms"
call_player Play
wait_for 30 reached 4500 || fail "Play from 4 s: the position stays at $(position_ms) ms"
before=$(position_ms)
call_player Seek -- -3000000
expect_status Playing "after Seek while playing"
sought=$(position_ms)
# What plays between the two looks moves it on a little.
[ "$sought" -ge $((before - 3000)) ] && [ "$sought" -lt $((before - 1500)) ] ||
  fail "Seek back by 3 s from $before ms gave $sought ms"
wait_for 30 reached $((sought + 400)) || fail "after Seek: the position stays at $(position_ms) ms"
call_player Seek 60000000 # past the end: nothing
[ "$(position_ms)" -gt "$sought" ] || fail "a Seek past the end moved to $(position_ms) ms"
call_player Stop
# The stop's fade-out, and half a second after it, reach the recording before it ends.
stopped_at=$(stat -c %s "$WORK/heard.raw")
recorded_on() { [ $(($(stat -c %s "$WORK/heard.raw") - stopped_at)) -ge 88200 ]; }
wait_for 30 recorded_on || fail "the recording stopped growing after the stop"
record_stop
echo "SetPosition to $moved ms, Seek back by 3 s from $before ms to $sought ms"
[ "$(heard 0 40)" -ge 1 ] || fail "Play: the file's start was never heard"
[ "$(heard 4100 300)" -ge 1 ] || fail "SetPosition: 4.1 s on was never heard"
[ "$(heard $((sought + 100)) 150)" -ge 1 ] || fail "Seek: $((sought + 100)) ms on was never heard"
[ "$(heard 3300 300)" = 0 ] || fail "3.3 s on was heard: the jumps did not jump"
gaps=$("$E2E_TOOL" silences "$WORK/heard.raw" 300)
[ "$gaps" -ge 2 ] || fail "the pause and the stop left no silence ($gaps)"
echo "heard: the start, 4.1 s on, $((sought + 100)) ms on, not 3.3 s on; $gaps silences"

# The signals of all that, once the monitor has written them.
signalled() {
  for want in "PlaybackStatus': <'Playing'>" "PlaybackStatus': <'Paused'>" \
    "PlaybackStatus': <'Stopped'>" "$PLAYER_IF.Seeked (int64 4000000,)"; do
    grep -qF "$want" "$WORK/signals.log" || return 1
  done
  # The Seek's own.
  grep -qE "$PLAYER_IF.Seeked \(int64 [12][0-9]{6},\)" "$WORK/signals.log"
}
wait_for 30 signalled || fail "a signal is missing: $(cat "$WORK/signals.log")"
grep -E 'Seeked|PropertiesChanged' "$WORK/signals.log" | sed 's/^/signal: /'

# Failing opens come back as errors, and no box comes up.
err=$(mpris "$PLAYER_IF.OpenUri" "file://$WORK/missing.mp3" 2>&1) && fail "a missing file opened"
grep -q 'org.freedesktop.DBus.Error.Failed: The file does not exist' <<<"$err" || fail "missing file: $err"
echo "OpenUri of a missing file: $err"
err=$(mpris "$PLAYER_IF.OpenUri" "http://127.0.0.1:9/a.mp3" 2>&1) && fail "a web address opened"
grep -q 'org.freedesktop.DBus.Error.InvalidArgs' <<<"$err" || fail "web address: $err"
echo "OpenUri of a web address: $err"
"$E2E_TOOL" random "$WORK/noise.mp3" 5000
err=$(mpris "$PLAYER_IF.OpenUri" "$WORK/noise.mp3" 2>&1) && fail "a bad file opened"
grep -q 'org.freedesktop.DBus.Error.Failed: ' <<<"$err" || fail "bad file: $err"
echo "OpenUri of a bad file: $err"
sleep 0.5
no_other_window || fail "a failure through the bus showed a box"

# Raise brings a minimized window back.
xdotool windowminimize --sync "$MAIN"
mpris org.mpris.MediaPlayer2.Raise >/dev/null || fail "Raise failed"
wait_for 20 sh -c "xwininfo -id $MAIN | grep -q IsViewable" || fail "Raise left the window minimized"
echo "Raise: the window is back"

# A second start with a file: the running player takes it and plays it; one window.
wait_for 20 sh -c "[ \$(xdotool search --onlyvisible --name '^Brookwave\$' | wc -l) = 1 ]"
rm -f "$WORK/heard.raw"
SONG="$WORK/plain.wav"
record_start
env -u SDL_AUDIODRIVER "$BROOKWAVE" "$WORK/plain.wav" >"$WORK/second.log" 2>&1 &
second=$!
wait_gone $second
wait_for 30 sh -c "gdbus call --session --dest $NAME --object-path /org/mpris/MediaPlayer2 \
  --method org.freedesktop.DBus.Properties.Get $PLAYER_IF Metadata | grep -q plain.wav" ||
  fail "the running player did not take the second start's file: $(prop Metadata)"
[ "$(brookwave_windows)" = 1 ] || fail "$(brookwave_windows) windows after a second start"
grep -q "PropertiesChanged ('$PLAYER_IF', {.*'Metadata': <{.*'xesam:title': <'plain.wav'>" \
  "$WORK/signals.log" || fail "no signal told the new file: $(cat "$WORK/signals.log")"
[ "$(xdotool getactivewindow)" = "$MAIN" ] || fail "the running window did not come to the front"
expect_status Playing "after a second start with a file"
heard_second() { [ "$(heard 200 300)" -ge 1 ]; }
wait_for 30 heard_second || fail "the second start's file was not heard"
echo "second start with a file: ended with 0, one window, heard its file"

# A second start with a file that cannot be opened: one box, and the file that plays goes
# on as it was: heard once from its start to its end, not started again and nothing skipped.
# (Whether the server played it without a break, or lost a period while the machine was
# busy, is printed, not judged: that is the machine's speed.)
track=$(track_id)
env -u SDL_AUDIODRIVER "$BROOKWAVE" "$WORK/noise.mp3" >"$WORK/second.log" 2>&1 &
second=$!
wait_gone $second
one_box_then_ok "a bad file from a second start"
[ "$(track_id)" = "$track" ] || fail "a bad file from a second start changed the track"
heard_end() { [ "$(heard 5940 60)" -ge 1 ]; }
wait_for 30 heard_end || fail "the file did not play on to its end: $(status)"
record_stop
whole=$("$E2E_TOOL" whole "$WORK/heard.raw" "$WORK/plain.wav")
breaks=$("$E2E_TOOL" silences "$WORK/heard.raw" 20)
starts=$(heard 0 40)
read -r skipped _ < <("$E2E_TOOL" ahead "$WORK/heard.raw" "$WORK/plain.wav")
echo "second start with a bad file: one box; the file playing was heard: $whole, $breaks breaks, its start $starts times, $skipped ms skipped"
[ "$starts" = 1 ] || fail "the file's start was heard $starts times"
[ "$skipped" -ge -100 ] && [ "$skipped" -le 100 ] || fail "the sound jumped by $skipped ms"

# Without a file: only the window comes to the front.
xdotool windowminimize --sync "$MAIN"
"$BROOKWAVE" >"$WORK/second.log" 2>&1 &
second=$!
wait_gone $second
wait_for 20 sh -c "xwininfo -id $MAIN | grep -q IsViewable" || fail "the second start left the window minimized"
[ "$(brookwave_windows)" = 1 ] || fail "$(brookwave_windows) windows after a second start"
echo "second start without a file: ended with 0, the window came back"

# Quit ends the player as its close button does.
mpris org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit had no answer"
expect_exit_0
echo "Quit: exit code 0"

# A file URL on the command line.
start_player_with "file://$WORK/plain.wav"
wait_for 30 sh -c "gdbus call --session --dest $NAME --object-path /org/mpris/MediaPlayer2 \
  --method org.freedesktop.DBus.Properties.Get $PLAYER_IF Metadata | grep -q \"'xesam:title': <'plain.wav'>\"" ||
  fail "the file URL on the command line did not open: $(prop Metadata)"
no_other_window || fail "a box came up for a good file URL"
echo "command line URL: $(prop Metadata)"
mpris org.mpris.MediaPlayer2.Quit >/dev/null
expect_exit_0

# A bad file on the command line: one box, and the window works after OK.
start_player_with "$WORK/noise.mp3"
one_box_then_ok "a bad file on the command line"
click 245 39
wait_for 30 other_window || fail "the window no longer reacts after the failure"
xdotool key Escape
wait_for 30 no_other_window || fail "the dialog did not cancel"
echo "command line bad file: one box, the window works after OK"
# Everything above ran on the window's thread, as Qt wants it: no warning of any kind.
[ ! -s "$WORK/player.log" ] || fail "the player said: $(cat "$WORK/player.log")"
echo "desktop: ok"
