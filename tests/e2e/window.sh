#!/usr/bin/env bash
# The window as the window manager sees it (placed, frameless, fixed in size), an idle player costs no processor time, and the
# window manager's close ends the program with exit code 0.
. "$(dirname "$0")/lib.sh"
start_display
start_player

geometry=$(xwininfo -id "$MAIN")
echo "$geometry" | grep -q 'Absolute upper-left X:  229' || fail "not at x 229: $geometry"
echo "$geometry" | grep -q 'Absolute upper-left Y:  119' || fail "not at y 119: $geometry"
# No frame: the window manager's frame would sit around the window, so the client's parent
# (the frame) would be larger than the client.
# The window manager sets the extents once it has taken the window in, which a busy machine
# may see a moment after the window shows.
frame() { xprop -id "$MAIN" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' '; }
framed() { [ -n "$(frame)" ]; }
wait_for 30 framed || fail "the window manager never set the window's frame extents"
[ "$(frame)" = "0,0,0,0" ] || fail "the window has a frame: $(frame)"
title=$(xprop -id "$MAIN" _NET_WM_NAME | sed 's/.*= "\(.*\)"/\1/')
[ "$title" = "Brookwave" ] || fail "title is '$title'"
# Fixed in size: equal minimum and maximum, so the window manager offers neither resizing
# nor maximizing.
hints=$(xprop -id "$MAIN" WM_NORMAL_HINTS)
echo "$hints" | grep -q 'program specified minimum size: 403 by 109' || fail "no minimum: $hints"
echo "$hints" | grep -q 'program specified maximum size: 403 by 109' || fail "no maximum: $hints"
actions=$(xprop -id "$MAIN" _NET_WM_ALLOWED_ACTIONS)
echo "$actions" | grep -q '_NET_WM_ACTION_MOVE' || fail "the window manager reports no actions: $actions"
echo "$actions" | grep -qE '_NET_WM_ACTION_(RESIZE|MAXIMIZE)' && fail "resizable: $actions"

# Idle: the timer is off until a file is opened, so nothing should run at all.
sleep 1
before=$(cpu_ticks "$PLAYER")
sleep 3
after=$(cpu_ticks "$PLAYER")
echo "idle CPU over 3 s: $((after - before)) ticks of 10 ms"
[ $((after - before)) -le 15 ] || fail "the idle player used $((after - before)) ticks in 3 s"

wmctrl_close() { xdotool windowactivate --sync "$MAIN" key --clearmodifiers alt+F4; }
wmctrl_close
for _ in $(seq 100); do kill -0 "$PLAYER" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PLAYER" 2>/dev/null && fail "the player did not end on the window manager's close"
set +e
wait "$PLAYER"
code=$?
set -e
[ "$code" = 0 ] || fail "exit code $code"
echo "window: ok"
