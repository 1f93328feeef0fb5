#!/usr/bin/env bash
# The player as a screen reader meets it: with a private accessibility bus switched on, the
# running player is on the bus under its name, its window is there by its title and
# showing, and its tree is readable from top to bottom (printed to the log). Whenever the
# window gets the keyboard back (a dialog or box closed, a raise), it is announced active
# with the control that has the focus.
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
start_accessibility
# Qt names the application after its binary: the player sets no application name.
app=$(basename "$BROOKWAVE")
start_player default

atspi wait "$app" application "$app" 15 || fail "the player is not on the accessibility bus"
# A plain top-level widget is a "filler" on the bus; one that reports itself as a window
# (QAccessible::Window) is a "frame", which is what screen readers announce as a window.
# The whole tree is read first: grep -q, stopping early, would fail the pipe.
window_on_bus() {
  local tree
  tree=$(atspi tree "$app") &&
    grep -qE '^  (frame|filler) "Brookwave" \[[^]]*\bshowing\b' <<<"$tree"
}
wait_for 30 window_on_bus || fail "no showing window named Brookwave on the bus:
$(atspi tree "$app" 2>&1)"
echo "--- the player's accessible tree"
atspi tree "$app" || fail "the tree could not be read"
echo "---"

# A reader finds the window active and the control $1 focused, and heard so (after line $2
# of what it heard): the last word on the window was that it is active, and the control's
# focus was told after it.
back_in_window() {
  local now
  now=$(atspi focused "$app") && grep -qx 'active frame "Brookwave"' <<<"$now" &&
    grep -qx "focused push button \"$1\"" <<<"$now" &&
    awk -v from="$2" -v control="push button \"$1\"" '
      NR <= from { next }
      /^window:(activate|deactivate) frame "Brookwave"/ { active = ($1 == "window:activate"); told = 0 }
      active && (index($0, "focus: " control) == 1 ||
                 index($0, "object:state-changed:focused " control " 1") == 1) { told = 1 }
      END { exit !(active && told) }' "$WORK/events.txt"
}
heard_lines() { wc -l <"$WORK/events.txt"; }
# Closes the box that shows with Return, as the keyboard does.
close_box() {
  wait_for 30 other_window || fail "no box showed"
  local box
  box=$(other_window)
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_for 30 no_other_window || fail "the box did not close"
}

# A disabled button offers no action, and pressing it through the bus does nothing.
disabled_offers_nothing() {
  local tree
  tree=$(atspi tree "$app") && grep -qE '^    push button "Play" \[[^]]*\]$' <<<"$tree"
}
disabled_offers_nothing || fail "the disabled Play offers an action:
$(atspi tree "$app")"
code=0
atspi do "$app" "push button" Play Press 2>/dev/null || code=$?
[ "$code" = 1 ] || fail "pressing the disabled Play through the bus gave $code, not 'no such action'"

# Everything through the bus alone, no pointer: "Open" pressed shows the open dialog (its
# own keyboard takes the path), then "Play" pressed plays the file's own samples, whole.
song="$WORK/tune.wav"
"$E2E_TOOL" wav "$song" 4000
# What a reader hears of meanwhile, kept for the checks at the end.
# Until the checks below are done: it is told to stop then.
/usr/bin/python3 "$(dirname "$0")/atspi.py" events "$app" 120 >"$WORK/events.txt" &
EVENTS=$!
PIDS+=($EVENTS)
wait_for 20 grep -q listening "$WORK/events.txt" || fail "the event listener did not start"
# The keyboard's focus is followed too: the first Tab lands on Open.
xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
sleep 0.3
xdotool key Tab
sleep 0.3
atspi do "$app" "push button" Open Press || fail "Open could not be pressed"
wait_for 30 other_window || fail "pressing Open through the bus showed no dialog"
mark=$(heard_lines)
choose_in_dialog "$song"
# The dialog chose the file with Return: the window has the keyboard back.
wait_for 20 back_in_window Open "$mark" ||
  fail "after the dialog, the window is not announced active with Open focused:
$(atspi focused "$app")
$(tail -n +"$((mark + 1))" "$WORK/events.txt" | grep -E '^(window|focus|object:state-changed:(active|focused))')"
length_read() { [ "$(atspi text "$app" text Length)" = "4 seconds" ]; }
wait_for 20 length_read || fail "the length reads '$(atspi text "$app" text Length)', not '4 seconds'"
[ "$(atspi text "$app" text File)" = "$song" ] || fail "the path box reads '$(atspi text "$app" text File)'"
playable() {
  local tree
  tree=$(atspi tree "$app") && grep -qE '^    push button "Play" \[[^]]*\benabled\b' <<<"$tree"
}
wait_for 20 playable || fail "Play is not enabled once the file is open:
$(atspi tree "$app")"

# A reader's word navigation and review ask each text for its pieces at every offset, the
# end and a path's leading "/" among them: each question is answered (within libatspi's
# 5 s), and afterwards the player still answers, and Play below still presses.
atspi boundaries "$app" || fail "the texts did not answer every boundary question"
atspi tree "$app" >/dev/null || fail "the tree is unreadable after the boundary questions"
# Flat review reads the path where it shows: each character's box on the screen lies in
# the window and follows the one before it, left to right on the one line the path takes.
atspi extents "$app" text File >"$WORK/extents.txt" || fail "the path's extents could not be read"
echo "--- the path's extents on the screen"
cat "$WORK/extents.txt"
read -r wx wy <<<"$(window_at)"
awk -v wx="$wx" -v wy="$wy" -v n="${#song}" '
  function inside(x, y, w, h) { return x >= wx && y >= wy && x + w <= wx + 403 && y + h <= wy + 109 }
  $1 == "range" && !(inside($2, $3, $4, $5) && $4 > 0 && $5 > 0) { bad = bad "\n" $0 }
  $1 == "char" {
    chars++
    if (!(inside($3, $4, $5, $6) && $5 > 0 && $6 > 0)) bad = bad "\n" $0
    if (chars > 1 && ($3 <= lastx || $4 != lasty)) bad = bad "\n" $0 " does not follow " last
    lastx = $3; lasty = $4; last = $0
  }
  END {
    if (chars != n) bad = bad "\n" chars " characters, not " n
    if (bad != "") { print "window at " wx "," wy ":" bad; exit 1 }
  }' "$WORK/extents.txt" || fail "the path's extents are not where it shows"

record_start
atspi do "$app" "push button" Play Press || fail "Play could not be pressed"
heard_the_end() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$song" 3950 50)" -ge 1 ]; }
wait_for 60 heard_the_end || fail "pressing Play through the bus played nothing"
heard_whole() { [ "$("$E2E_TOOL" whole "$WORK/heard.raw" "$song")" = whole ]; }
wait_for 30 heard_whole || fail "not the whole file was heard"
record_stop
# The position, read when asked, with its unit, after the once-a-second tick.
position_read() { [ "$(atspi text "$app" text Position)" = "4 seconds" ]; }
wait_for 20 position_read || fail "the position reads '$(atspi text "$app" text Position)'"

# After each box closes (About, Help, and the failure display for a file that is no sound),
# the window has the keyboard back, is announced active and its focused control told.
atspi do "$app" "push button" Options Press || fail "Options could not be pressed"
atspi wait "$app" "menu item" Help 20 || fail "the options menu did not open"
for entry in About Help; do
  mark=$(heard_lines)
  atspi do "$app" "menu item" "$entry" Press || fail "$entry could not be pressed"
  close_box
  wait_for 20 back_in_window Open "$mark" ||
    fail "after the $entry box, the window is not announced active with Open focused:
$(atspi focused "$app")"
done
printf 'no sound here\n' >"$WORK/notes.mp3"
atspi do "$app" "push button" Open Press || fail "Open could not be pressed again"
wait_for 30 other_window || fail "pressing Open again showed no dialog"
dialog=$(other_window)
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
mark=$(heard_lines)
xdotool type --delay 10 "$WORK/notes.mp3"
xdotool key Return
failure_box() { local w; w=$(other_window) && [ "$w" != "$dialog" ]; }
wait_for 30 failure_box || fail "no failure box for a file that is no sound"
close_box
wait_for 20 back_in_window Open "$mark" ||
  fail "after the failure box, the window is not announced active with Open focused:
$(atspi focused "$app")"
# Minimized, then raised through the media interface, as a desktop's player controls do.
xdotool windowminimize --sync "$MAIN" || fail "the window could not be minimized"
inactive() {
  local now
  now=$(atspi focused "$app") && ! grep -q '^active frame' <<<"$now"
}
wait_for 20 inactive || fail "the minimized window still reads active"
mark=$(heard_lines)
mpris org.mpris.MediaPlayer2.Raise >/dev/null || fail "Raise failed"
wait_for 20 back_in_window Open "$mark" ||
  fail "after a raise, the window is not announced active with Open focused:
$(atspi focused "$app")"
# The buttons' change to enabled is announced when the file opens, as is the new length;
# the position, changing every second on its own, is not.
kill -TERM "$EVENTS"
wait "$EVENTS" || fail "the event listener failed"
echo "--- events"
cat "$WORK/events.txt"
grep -qE '^object:state-changed:(enabled|sensitive) push button "Play" 1' "$WORK/events.txt" ||
  fail "Play becoming enabled was not announced"
grep -qE '^object:text-changed:insert text "Length"' "$WORK/events.txt" ||
  fail "the new length was not announced"
! grep -q '"Position"' "$WORK/events.txt" || fail "the position's tick was announced"
grep -qE '^(focus:|object:state-changed:focused) push button "Open"' "$WORK/events.txt" ||
  fail "the focus on Open was not announced"
echo "--- the tree with the file open and played"
atspi tree "$app"
echo "---"
echo "a11y: ok"
