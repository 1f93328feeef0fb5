#!/usr/bin/env bash
# Files dragged from another program onto the real window, through the X server's own
# drag and drop, from a small source program (drag_source) as a file manager drags: a web
# address is refused and the window shows no change, during the drag or after; a local file
# is taken as a copy, again with no change while it is dragged over, then the path box reads
# its path and it plays through the sound server, to its end.
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
start_accessibility
app=$(basename "$BROOKWAVE")
start_player default
atspi wait "$app" text File 15 || fail "the player is not on the accessibility bus"

song="$WORK/music/a song.wav"
mkdir -p "$WORK/music"
"$E2E_TOOL" wav "$song" 3000

# The whole main window as the screen shows it.
window_shot() { import -window root -crop "403x109+229+119" rgb:- 2>/dev/null | md5sum; }
source_window() { xdotool search --onlyvisible --name '^drag source$' 2>/dev/null | head -1; }

# drag_onto X Y URL...: drags the URLs from a fresh source window to window pixel (X, Y) and
# lets go there; the screen while the drag is over the window is kept in $WORK/over, and
# what the window did with the drop (as the source saw it) in $DROPPED.
drag_onto() {
  local x=$(($1 + 229)) y=$(($2 + 119)) from fx fy
  shift 2
  "$DRAG_SOURCE" "$@" >"$WORK/dragged" 2>"$WORK/drag_source.log" &
  local source_pid=$!
  PIDS+=($source_pid)
  wait_for 30 source_window || fail "the drag source did not show"
  from=$(source_window)
  read -r fx fy < <(xwininfo -id "$from" | awk '/Absolute upper-left X/ {x = $NF}
    /Absolute upper-left Y/ {y = $NF} END {print x + 40, y + 40}')
  xdotool mousemove "$fx" "$fy"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.5
  # The drag protocol follows the pointer: it has to travel, not jump.
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((fx + (x - fx) * step / 6)) $((fy + (y - fy) * step / 6))
    sleep 0.15
  done
  xdotool mousemove $((x + 1)) "$y"
  sleep 0.5
  window_shot >"$WORK/over"
  xdotool mouseup 1
  wait_for 30 sh -c "! kill -0 $source_pid" || fail "the drag did not end: $(cat "$WORK/drag_source.log")"
  DROPPED=$(cat "$WORK/dragged")
  sleep 0.5
}

before=$(window_shot)
drag_onto 100 40 "https://example.org/a%20song.wav"
[ "$DROPPED" = ignore ] || fail "a web address was taken ($DROPPED)"
[ "$(cat "$WORK/over")" = "$before" ] || fail "the window changed while a web address was over it"
[ "$(window_shot)" = "$before" ] || fail "the window changed after a web address was refused"
no_other_window || fail "a refused drop showed a window"
echo "web address: refused, the window unchanged"

record_start
drag_onto 100 40 "file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$song")"
[ "$DROPPED" = copy ] || fail "the file was not taken as a copy ($DROPPED)"
[ "$(cat "$WORK/over")" = "$before" ] || fail "the window changed while a file was over it"
shows_song() { [ "$(atspi text "$app" text File)" = "$song" ]; }
wait_for 30 shows_song || fail "the path box reads '$(atspi text "$app" text File)'"
no_other_window || fail "the drop showed a window"
echo "file: taken as a $DROPPED; the path box reads $(atspi text "$app" text File), length $(atspi text "$app" text Length)"

heard_the_end() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$song" 2950 50)" -ge 1 ]; }
wait_for 30 heard_the_end || fail "the dropped file did not play"
record_stop
echo "file: played to its end, with no Play pressed"
echo "drop: ok"
