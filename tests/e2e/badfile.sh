#!/usr/bin/env bash
# A file that is no sound: the failure display shows the device layer's text in a box
# titled with the application's title, and the window works after OK.
. "$(dirname "$0")/lib.sh"
start_display
"$E2E_TOOL" random "$WORK/noise.mp3" 5000
start_player

open_file_expecting_box() {
  click 245 39
  wait_for 30 other_window || fail "the open dialog did not appear"
  xdotool windowactivate --sync "$(other_window)" 2>/dev/null || true
  sleep 0.5
  xdotool type --delay 10 "$1"
  xdotool key Return
}
open_file_expecting_box "$WORK/noise.mp3"
box=""
for _ in $(seq 50); do
  box=$(other_window || true)
  if [ -n "$box" ] && [ "$(xprop -id "$box" _NET_WM_NAME | sed 's/.*= "\(.*\)"/\1/')" = "Brookwave" ]; then
    break
  fi
  box=""
  sleep 0.2
done
[ -n "$box" ] || fail "no message box titled Brookwave"
import -window root "$WORK/box.png"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
wait_for 30 no_other_window || fail "the box did not close on OK"

# The window still works: the open button brings the dialog back.
click 245 39
wait_for 30 other_window || fail "the window no longer reacts after the failure"
xdotool key Escape
wait_for 30 no_other_window || fail "the dialog did not cancel"
kill -0 "$PLAYER" || fail "the player ended"
echo "badfile: ok"
