#!/usr/bin/env bash
# The caption bar under a window manager: drags with each button, none from the title, and
# taps that move nothing; the options menu with its About and Help boxes; minimize while
# playing and restore; the close button during playback.
. "$(dirname "$0")/lib.sh"
start_display
song="$WORK/tune.wav"
"$E2E_TOOL" wav "$song" 6000
start_player

# Drags by the bare bar: the window follows the pointer's travel and stays when the button
# is let go, whichever button pressed.
drag_with_each_button
tap_with_each_button
# The place of a hidden menu entry is bare bar too; the title is not.
drag 1 250 10 -60 40
wait_for 30 window_is_at 169 159 || fail "no drag from a hidden entry's place: $(window_at)"
window_home
drag 1 50 9 60 40
sleep 0.8
window_is_at 229 119 || fail "the title dragged the window to $(window_at)"

# The options menu opens; About and Help show boxes titled OK and leave it open. While a box
# is up, the caption bar does not drag the window.
closed=$(region 150 3 200 15)
click 130 10
wait_for 20 test "$(region 150 3 200 15)" != "$closed" || fail "the menu did not open"
open=$(region 150 3 200 15)
for entry in 250 290; do
  click "$entry" 10
  wait_for 30 other_window || fail "no box after a click on the entry at $entry"
  box=$(other_window)
  title=$(xprop -id "$box" _NET_WM_NAME | sed 's/.*= "\(.*\)"/\1/')
  [ "$title" = OK ] || fail "the box is titled '$title'"
  drag 1 340 10 -60 40
  sleep 0.5
  window_is_at 229 119 || fail "the window moved to $(window_at) while a box was up"
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  wait_for 30 no_other_window || fail "the box did not close"
  sleep 0.3
  [ "$(region 150 3 200 15)" = "$open" ] || fail "the menu closed with the box"
done

# Minimize while playing: the window goes, the sound goes on; restored, it is back in place.
open_file "$song"
click 339 38  # Play
sleep 1.0
click 364 11  # Minimize
minimized() { xwininfo -id "$MAIN" | grep -q 'Map State: IsUnMapped'; }
wait_for 30 minimized || fail "the window did not go away on minimize"
sleep 1.5
xdotool windowactivate "$MAIN" 2>/dev/null || true
wait_for 30 main_window || fail "the window did not come back"
window_is_at 229 119 || fail "the window came back at $(window_at)"
heard_the_end() { [ "$("$E2E_TOOL" find "$WORK/out.raw" "$song" 5950 50)" -ge 1 ]; }
wait_for 60 heard_the_end || fail "the end of the file was never played"
found=$("$E2E_TOOL" find "$WORK/out.raw" "$song" 500 5000)
[ "$found" -ge 1 ] || fail "the sound has a gap or a jump across the minimize"

# The close button while a file plays: the program ends at once with exit code 0.
click 339 38  # Play, from the start again
sleep 1.0
click 388 11  # Close
expect_exit_0
size=$(stat -c %s "$WORK/out.raw")
sleep 0.5
[ "$(stat -c %s "$WORK/out.raw")" = "$size" ] || fail "sound went on after the end"
echo "chrome: ok"
