#!/usr/bin/env bash
# The player as a native Wayland client (Qt's Wayland plugin) in a headless sway, driven
# through a virtual pointer (wl_pointer) and a virtual keyboard (wtype), as the compositor has
# no input device of its own: the window maps at 403 x 109, a drag on the caption bar moves
# it by the pointer's travel, Options opens its menu, About shows a box that the keyboard
# closes, and the close button ends the program with exit code 0. Skipped where the
# compositor cannot start.
. "$(dirname "$0")/lib.sh"
skip() {
  echo "SKIP: $*"
  exit 77
}
for tool in sway swaymsg grim wtype setpriv; do
  command -v "$tool" >/dev/null || skip "no $tool here (tools/install-deps.sh installs it)"
done
[ -x "${WL_POINTER:-}" ] || skip "no wl_pointer built (it needs libwayland-dev)"
dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q 'ok installed' ||
  skip "no qt6-wayland here (tools/install-deps.sh installs it)"

# sway will not run as root: as root, the compositor and the system's tools that talk to it
# run as nobody, in a runtime folder of theirs.
wl="$WORK/wayland"
mkdir -p "$wl/runtime"
chmod 700 "$wl/runtime"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$WORK" "$wl"
  chown nobody:nogroup "$wl/runtime"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# An array, not a function: a function run in the background would be a shell of its own,
# and $! its id rather than the program's.
as_user+=(env -u DISPLAY HOME="$wl" XDG_RUNTIME_DIR="$wl/runtime")
printf '%s\n' 'output HEADLESS-1 resolution 1024x768 position 0 0' >"$wl/config"
"${as_user[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$wl/config" >"$wl/sway.log" 2>&1 &
SWAY=$!
PIDS+=($SWAY)
compositor_up() {
  ls "$wl/runtime"/sway-ipc.*.sock && ls "$wl/runtime"/wayland-[0-9] && swaymsg -t get_version
}
export SWAYSOCK
started() {
  SWAYSOCK=$(ls "$wl/runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
  [ -n "$SWAYSOCK" ] && compositor_up
}
started_or_gone() { ! kill -0 "$SWAY" 2>/dev/null || started; }
wait_for 30 started_or_gone || true
if ! kill -0 "$SWAY" 2>/dev/null || ! started >/dev/null 2>&1; then
  skip "the compositor did not start: $(tail -3 "$wl/sway.log" | tr '\n' ' ')"
fi
WAYLAND_DISPLAY=$(basename "$(ls "$wl/runtime"/wayland-[0-9] | head -1)")
# The player and the pointer, both built here, run as the caller, whose build folder the
# compositor's user may not be let into: they reach the compositor by its socket's full path.
as_client=(env -u DISPLAY WAYLAND_DISPLAY="$wl/runtime/$WAYLAND_DISPLAY")

screen_shot() { "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" grim -t png - >"$1"; }
# The player's windows as sway has them, one a line: x y width height name.
windows() {
  swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]):
        r, w = node["rect"], node["window_rect"]
        print(r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"], node.get("name"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$PLAYER"
}
main_at() {
  local at
  at=$(windows | awk '$3 == 403 && $4 == 109 {print $1, $2; exit}')
  [ -n "$at" ] && echo "$at"
}
window_count() { windows | wc -l; }
# The virtual pointer takes its commands through a pipe that stays open while it runs.
pointer_up() {
  mkfifo -m 644 "$wl/pointer"
  "${as_client[@]}" "$WL_POINTER" <"$wl/pointer" \
    >"$wl/pointer.log" 2>&1 &
  PIDS+=($!)
  exec 7>"$wl/pointer"
  has_pointer() { swaymsg -t get_seats | grep -q '"capabilities": [13]'; }
  wait_for 30 has_pointer || fail "the virtual pointer did not come up: $(cat "$wl/pointer.log")"
}
pointer() {
  echo "$*" >&7
  sleep 0.1
}
# The pointer to window pixel (x, y), and a click of its left button there.
point() { pointer move $((WX + $1)) $((WY + $2)); }
click() {
  point "$1" "$2"
  pointer press
  pointer release
  sleep 0.3
}
# The close button, clicked again as a person would when a busy compositor lost the first
# click (it did once under load, right after a box had closed).
close_window() {
  click 388 11
  wait_for 10 sh -c "! kill -0 $PLAYER" || click 388 11
  expect_exit_0
}
# A region of the main window (x y width height) as a checksum of its pixels.
region() {
  screen_shot "$WORK/screen.png"
  convert "$WORK/screen.png" -crop "$3x$4+$((WX + $1))+$((WY + $2))" rgb:- | md5sum
}

"${as_client[@]}" QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy \
  "$BROOKWAVE" >"$WORK/player.log" 2>&1 &
PLAYER=$!
PIDS+=($PLAYER)
wait_for 30 main_at || fail "no 403 x 109 window mapped: $(windows)"
read -r WX WY < <(main_at)
echo "mapped: $(windows | head -1)"
pointer_up
screen_shot "$WORK/shown.png"
[ "$(identify -format '%wx%h' "$WORK/shown.png")" = 1024x768 ] || fail "grim took no screen shot"
convert "$WORK/shown.png" -crop "403x109+$WX+$WY" +repage "$WORK/designed.png"

# A drag on the bare caption bar: the compositor moves the window with the pointer, by the
# travel after the first movement, which hands the move over to it.
moved() { [ "$(main_at)" = "$((WX - 60)) $((WY + 40))" ]; }
# As a person does, the button is let go once the window has followed the pointer: the
# compositor moves it only once the player has asked, which a busy machine makes late, and a
# move asked for after the button came up can hold the pointer until the next click.
drag_bar() {
  point 340 10
  pointer press
  point 339 10
  for step in 1 2 3 4; do point $((339 - 15 * step)) $((10 + 10 * step)); done
  wait_for 20 moved || true
  pointer release
}
drag_bar
wait_for 20 moved || fail "dragged by (-60, 40) after the first pixel from $WX $WY, the window is at $(main_at)"
echo "caption bar drag: from $WX $WY to $(main_at)"
read -r WX WY < <(main_at)

# Options opens the menu on the caption bar; About shows a box, which Return closes.
closed=$(region 150 3 200 15)
click 130 10
menu_open() { [ "$(region 150 3 200 15)" != "$closed" ]; }
wait_for 20 menu_open || fail "Options opened no menu"
echo "Options: the menu opened"
click 250 10
box_shown() { windows | awk '!($3 == 403 && $4 == 109) && $5 == "OK" {found = 1} END {exit !found}'; }
wait_for 30 box_shown || fail "About showed no box titled OK: $(windows)"
echo "About: a box $(windows | awk '!($3 == 403 && $4 == 109) {print $3 " x " $4 " titled " $5}')"
# wtype's keyboard is a new device each time: the box hears keys only once its client has
# taken that keyboard, so the key comes a while after it appears, and again if it was lost.
box_gone() { [ "$(window_count)" -eq 1 ]; }
for _ in 1 2 3; do
  "${as_user[@]}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" wtype -s 500 -k Return
  wait_for 3 box_gone && break
done
box_gone || fail "Return did not close the box: $(windows)"
echo "About: the box closed"

close_window
echo "close button: the program ended with exit code 0"

# An output at scale 2: the window shows as the designed one enlarged, 806 x 218 of the
# screen's pixels, and the caption bar and the close button work where they show.
swaymsg output HEADLESS-1 resolution 2048x1536 scale 2 >/dev/null || fail "sway did not take scale 2"
pointer move 0 0
"${as_client[@]}" QT_QPA_PLATFORM=wayland SDL_AUDIODRIVER=dummy \
  "$BROOKWAVE" >"$WORK/player.log" 2>&1 &
PLAYER=$!
PIDS+=($PLAYER)
wait_for 30 main_at || fail "at scale 2, no window of 403 x 109 in the compositor's units: $(windows)"
read -r WX WY < <(main_at)
sleep 0.5
screen_shot "$WORK/shown2.png"
[ "$(identify -format '%wx%h' "$WORK/shown2.png")" = 2048x1536 ] || fail "at scale 2 the screen is $(identify -format '%wx%h' "$WORK/shown2.png")"
convert "$WORK/shown2.png" -crop "806x218+$((2 * WX))+$((2 * WY))" +repage "$WORK/zoomed.png"
convert "$WORK/designed.png" -filter point -resize 200% "$WORK/expected.png"
differ=$(compare -metric AE "$WORK/zoomed.png" "$WORK/expected.png" null: 2>&1 || true)
echo "scale 2: 806 x 218 shown, $differ of 175708 pixels differ from the designed window enlarged (the text is drawn anew)"
[ "$differ" -lt 5271 ] || fail "at scale 2, $differ pixels differ from the designed window enlarged"
drag_bar
wait_for 20 moved || fail "at scale 2, dragged by (-60, 40) from $WX $WY, the window is at $(main_at)"
read -r WX WY < <(main_at)
close_window
echo "scale 2: dragged, and closed by its close button"
echo "wayland: ok"
