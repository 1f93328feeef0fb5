#!/usr/bin/env bash
# The player as a screen reader meets it: with a private accessibility bus switched on, the
# running player is on the bus under its name, its window is there by its title and
# showing, and its tree is readable from top to bottom (printed to the log).
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
start_accessibility
# Qt names the application after its binary: the player sets no application name.
app=$(basename "$BROOKWAVE")
start_player pipewire

atspi wait "$app" application "$app" 15 || fail "the player is not on the accessibility bus"
# A plain top-level widget is a "filler" on the bus; one that reports itself as a window
# (QAccessible::Window) is a "frame", which is what screen readers announce as a window.
# The whole tree is read first: grep -q, stopping early, would fail the pipe.
window_on_bus() {
  local tree
  tree=$(atspi tree "$app") &&
    grep -qE '^  (frame|filler) "Brookwave" \[[^]]*\bshowing\b' <<<"$tree"
}
wait_for 10 window_on_bus || fail "no showing window named Brookwave on the bus:
$(atspi tree "$app" 2>&1)"
echo "--- the player's accessible tree"
atspi tree "$app" || fail "the tree could not be read"
echo "---"

# Next, once the player's controls are on the bus:
#
# Play through the bus alone, no pointer: press the "Play" push button (Qt's bridge calls
# QAccessibleActionInterface::pressAction() "Press") and hear the file's own samples.
#   song="$WORK/tune.wav"
#   "$E2E_TOOL" wav "$song" 4000
#   open_file "$song"
#   record_start
#   atspi do "$app" "push button" Play Press || fail "Play could not be pressed"
#   heard_the_end() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$song" 3950 50)" -ge 1 ]; }
#   wait_for 60 heard_the_end || fail "pressing Play through the bus played nothing"
#   sleep 0.3
#   record_stop
#   [ "$("$E2E_TOOL" whole "$WORK/heard.raw" "$song")" = whole ] || fail "not the whole file"
#
# Read the position as text, and see it move while the file plays:
#   atspi text "$app" label Position
#
# (Qt 6.4's own labels carry their text in the name and have no text interface; a painted
# static text needs its own QAccessibleTextInterface for `atspi text` to read it.)
echo "a11y: ok"
