#!/usr/bin/env bash
# A scaled desktop: each way a desktop tells its scale (Xft.dpi, Qt's scale variables) and
# the user's own BROOKWAVE_ZOOM give the designed window enlarged by a whole number, placed
# at its zoomed place, with the caption bar dragging it, the buttons working where they
# show and a screen reader told where things show.
E2E_SCREEN=2560x1440x24
. "$(dirname "$0")/lib.sh"
start_display
dbus-daemon --session --nofork --address="unix:path=$WORK/bus" >/dev/null 2>&1 &
PIDS+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/bus"
wait_for 30 test -S "$WORK/bus" || fail "the session bus did not start"
start_accessibility
app=$(basename "$BROOKWAVE")
song="$WORK/tune.wav"
"$E2E_TOOL" wav "$song" 60000

player_gone() { ! kill -0 "$PLAYER" 2>/dev/null; }
has_file() { [ -n "$(track_id)" ] && ! track_id | grep -q NoTrack; }
set_dpi() { printf 'Xft.dpi: %s\n' "$1" | xrdb -nocpp -load -; }

# shot FILE: the main window's pixels as the screen shows them.
shot() { import -window root -crop "$((403 * ZOOM))x$((109 * ZOOM))+$((229 * ZOOM))+$((119 * ZOOM))" "$1"; }

# run_case NAME DPI ZOOM [VAR=VALUE...]
run_case() {
  local name=$1 dpi=$2
  ZOOM=$3
  shift 3
  set_dpi "$dpi"
  env "$@" SDL_AUDIODRIVER=dummy "$BROOKWAVE" "$song" >"$WORK/player.log" 2>&1 &
  PLAYER=$!
  PIDS+=($PLAYER)
  wait_for 30 main_window || fail "$name: no window of $((403 * ZOOM)) x $((109 * ZOOM)): $(
    for w in $(xdotool search --onlyvisible --pid "$PLAYER" 2>/dev/null); do
      xwininfo -id "$w" | grep -E 'Width|Height' | tr '\n' ' '
    done)"
  MAIN=$(main_window)
  wait_for 30 window_is_at $((229 * ZOOM)) $((119 * ZOOM)) || fail "$name: the window is at $(window_at)"
  wait_for 30 mpris org.freedesktop.DBus.Peer.Ping || fail "$name: the player is not on the bus"
  wait_for 30 has_file || fail "$name: no file open"
  # The picture: the designed window enlarged, apart from the text, which the font engine
  # draws anew at the larger size.
  sleep 0.5
  shot "$WORK/$name.png"
  local differ
  differ=$(compare -metric AE "$WORK/$name.png" "$WORK/expected-$ZOOM.png" null: 2>&1 || true)
  echo "$name: $((403 * ZOOM)) x $((109 * ZOOM)), $differ of $((403 * 109 * ZOOM * ZOOM)) pixels differ from the designed window enlarged"
  [ "$differ" -lt $((403 * 109 * ZOOM * ZOOM * 3 / 100)) ] || fail "$name: $differ pixels differ"
  # A screen reader finds the path's box where it shows, in the screen's pixels.
  atspi wait "$app" application "$app" 30 || fail "$name: the player is not on the accessibility bus"
  local at want
  at=$(window_at)
  want="object $((${at% *} + 4 * ZOOM)) $((${at#* } + 27 * ZOOM)) $((224 * ZOOM)) $((33 * ZOOM))"
  [ "$(atspi extents "$app" text File | sed -n 1p)" = "$want" ] ||
    fail "$name: a reader finds the path at $(atspi extents "$app" text File | sed -n 1p), not $want"
  # Stop and Play where they show.
  click 368 70
  wait_for 30 is_status Stopped || fail "$name: Stop at its zoomed place did nothing"
  click 339 38
  wait_for 30 is_status Playing || fail "$name: Play at its zoomed place did nothing"
  # The caption bar drags by exactly the pointer's travel, in screen pixels.
  drag 1 340 10 -60 40
  wait_for 30 window_is_at $((229 * ZOOM - 60)) $((119 * ZOOM + 40)) ||
    fail "$name: the drag took the window to $(window_at)"
  xdotool windowmove "$MAIN" $((229 * ZOOM)) $((119 * ZOOM))
  wait_for 30 window_is_at $((229 * ZOOM)) $((119 * ZOOM)) || fail "$name: the window did not go back"
  # The close button where it shows ends the player.
  click 388 11
  wait_for 30 player_gone || fail "$name: the close button did not close"
}

# The designed window, and it enlarged by nearest neighbour.
ZOOM=1
set_dpi 96
env SDL_AUDIODRIVER=dummy "$BROOKWAVE" "$song" >"$WORK/player.log" 2>&1 &
PLAYER=$!
PIDS+=($PLAYER)
wait_for 30 main_window || fail "no designed window"
MAIN=$(main_window)
wait_for 30 has_file || fail "no file open"
sleep 0.5
shot "$WORK/expected-1.png"
for n in 2 3; do convert "$WORK/expected-1.png" -filter point -resize "$((n * 100))%" "$WORK/expected-$n.png"; done
# The task bar of a zoomed desktop finds the icon at its larger sizes too.
icons=$(xprop -id "$MAIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x' | grep -o '[0-9]*' | sort -n | paste -sd' ')
[ "$icons" = "16 32 48 64 96 128" ] || fail "the window offers icons of $icons pixels"
click 388 11
wait_for 30 player_gone || fail "the close button did not close"

run_case dpi96 96 1
run_case dpi144 144 2
run_case dpi192 192 2
run_case dpi288 288 3
run_case screen-factors 96 2 QT_SCREEN_SCALE_FACTORS=2
run_case scale-factor 96 2 QT_SCALE_FACTOR=2
run_case user-zoom 192 3 BROOKWAVE_ZOOM=3
run_case user-zoom-1 192 1 BROOKWAVE_ZOOM=1
# A zoom the player cannot use is said on the terminal, and the desktop's is used.
run_case bad-zoom 192 2 BROOKWAVE_ZOOM=1.5
grep -q "BROOKWAVE_ZOOM=1.5 is not a whole number" "$WORK/player.log" || fail "no word about BROOKWAVE_ZOOM=1.5"
