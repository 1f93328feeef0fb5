#!/usr/bin/env bash
# The window as the window manager sees it, an idle player costs no processor time, and the
# window manager's close ends the program with exit code 0.
. "$(dirname "$0")/lib.sh"
start_display
start_player

geometry=$(xwininfo -id "$MAIN")
echo "$geometry" | grep -q 'Absolute upper-left X:  229' || fail "not at x 229: $geometry"
echo "$geometry" | grep -q 'Absolute upper-left Y:  119' || fail "not at y 119: $geometry"
# No frame: the window manager's frame would sit around the window, so the client's parent
# (the frame) would be larger than the client.
frame=$(xprop -id "$MAIN" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' ')
[ "$frame" = "0,0,0,0" ] || fail "the window has a frame: $frame"
title=$(xprop -id "$MAIN" _NET_WM_NAME | sed 's/.*= "\(.*\)"/\1/')
[ "$title" = "Brookwave" ] || fail "title is '$title'"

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
