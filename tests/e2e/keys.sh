#!/usr/bin/env bash
# The real window without a mouse: the first Tab marks the open button (and nothing else
# changes), Space on it shows the open dialog, Ctrl+O does too; a mouse click takes the mark
# away and leaves the window exactly as a mouse user always sees it.
. "$(dirname "$0")/lib.sh"
start_display
song="$WORK/tune.wav"
"$E2E_TOOL" wav "$song" 3000
start_player
xdotool mousemove 5 5
xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
sleep 0.3

shot() { import -window "$MAIN" -depth 8 "png:$WORK/$1.png"; }
# The bounding box of the pixels that differ between two screenshots, as WxH+X+Y; empty
# when none do (ImageMagick trims a picture of nothing to 1x1-1-1).
changed() {
  convert "$WORK/$1.png" "$WORK/$2.png" -compose difference -composite -threshold 0 -trim \
    -format '%wx%h%X%Y' info:- 2>/dev/null | sed 's/^1x1-1-1$//'
}

shot designed
xdotool key Tab
# The open button is 27 x 23 at (232, 28): the mark runs just inside its edge.
open_marked() { shot marked && [ "$(changed designed marked)" = "23x19+234+30" ]; }
wait_for 30 open_marked ||
  fail "the first Tab changed $(changed designed marked), not the open button's mark"

xdotool key space
wait_for 30 other_window || fail "Space on the open button showed no dialog"
xdotool key Escape
wait_for 30 no_other_window || fail "Escape did not close the open dialog"
as_before() { shot back && [ "$(changed marked back)" = "" ]; }
wait_for 30 as_before || fail "after the dialog the window is not as before: $(changed marked back)"

xdotool key ctrl+o
wait_for 30 other_window || fail "Ctrl+O showed no dialog"
choose_in_dialog "$song"
sleep 0.3

# Tab on to Play and press it with Return: the file plays to its end.
xdotool key Tab Tab
sleep 0.2
xdotool key Return
wait_for 30 test -s "$WORK/out.raw" || fail "Return on Play played nothing"
# Played to its end, the window stands still for the pictures below (after the tick that
# shows the end).
heard_the_end() { [ "$("$E2E_TOOL" find "$WORK/out.raw" "$song" 2950 50)" -ge 1 ]; }
wait_for 60 heard_the_end || fail "Return on Play did not play the file to its end"
stands_still() { shot still1 && sleep 1.2 && shot still2 && [ -z "$(changed still1 still2)" ]; }
wait_for 30 stands_still || fail "the window goes on changing after the end"

# A click on the bare silver takes the mark away: the window is as a mouse user sees it.
shot before_click
click 300 100
unmarked() { shot clicked && [ -n "$(changed before_click clicked)" ]; }
wait_for 30 unmarked || fail "the click left the mark"
# Shift alone changes nothing: the pause gives a mark shown by mistake the time to show.
xdotool key shift
sleep 0.2
shot shifted
[ "$(changed clicked shifted)" = "" ] || fail "Shift alone brought the mark back"
echo "keys: ok"
