#!/usr/bin/env bash
# With no window manager: the caption bar still drags the window (the player follows the
# pointer itself) and a tap moves nothing, minimize neither crashes nor loses the window,
# close ends with exit 0.
. "$(dirname "$0")/lib.sh"
start_display nowm
start_player
wait_for 30 window_is_at 229 119 || fail "the window is at $(window_at)"

drag_with_each_button
tap_with_each_button
drag 1 50 9 60 40
sleep 0.8
window_is_at 229 119 || fail "the title dragged the window to $(window_at)"

# Minimize: without a window manager there is no taskbar to go to; the window must stay
# reachable and working.
click 364 11
sleep 1
kill -0 "$PLAYER" || fail "the player ended on minimize"
main_window >/dev/null || fail "the window is gone after minimize"
drag 1 340 10 -60 40
wait_for 30 window_is_at 169 159 || fail "no drag after minimize: $(window_at)"
window_home

click 388 11  # Close
expect_exit_0
echo "nowm: ok"
