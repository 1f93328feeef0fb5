# Shared set-up of the end-to-end scripts: a private X server with a window manager, the
# real player binary, and helpers to find, click and look at its windows.
# Needs: BROOKWAVE (the binary) and E2E_TOOL in the environment.
set -euo pipefail

WORK=$(mktemp -d /tmp/brookwave-e2e.XXXXXX)
PIDS=()
MOUNTS=()
cleanup() {
  # Held reads let go first and the mounts come off before anything is removed: rm would
  # otherwise walk into a mount, and a process stuck in one of its reads could not end.
  [ -n "${STALL_CONTROL:-}" ] && rm -f "$STALL_CONTROL"
  for m in "${MOUNTS[@]}"; do fusermount3 -u -z "$m" 2>/dev/null || true; done
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$WORK/player.log" ] && sed 's/^/player: /' "$WORK/player.log" >&2
  [ -s "$WORK/stallfs.log" ] && sed 's/^/stallfs: /' "$WORK/stallfs.log" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "/tmp/brookwave-e2e-failure.png" 2>/dev/null &&
    echo "(screen saved to /tmp/brookwave-e2e-failure.png)" >&2
  [ -s "$WORK/heard.raw" ] && cp "$WORK/heard.raw" /tmp/brookwave-e2e-failure.raw &&
    echo "(what the sound server played saved to /tmp/brookwave-e2e-failure.raw)" >&2
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

. "$(dirname "${BASH_SOURCE[0]}")/../../tools/sound-server.sh"

# start_accessibility: a desktop's accessibility bus, private to the test, switched on, so
# that an application started afterwards (not before) shows its tree to atspi.py. It joins
# the session bus of start_sound_server (call it after that) or, with none of the test's
# own, starts one. Needs start_display first: the launcher names the bus on the root window.
start_accessibility() {
  local dir="$WORK/a11y"
  [ -n "${DISPLAY:-}" ] || fail "start_accessibility needs the display"
  mkdir -p "$dir"
  case "${DBUS_SESSION_BUS_ADDRESS:-}" in
    "unix:path=$WORK/"*) ;;
    *)
      dbus-daemon --session --nofork --address="unix:path=$dir/bus" >/dev/null 2>&1 &
      PIDS+=($!)
      export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
      wait_for 30 test -S "$dir/bus" || fail "the session bus did not start"
      ;;
  esac
  # The launcher reads and writes the switch in GSettings too: in memory, the machine's own
  # settings neither switch it on nor keep what the test sets. Its bus lives under
  # XDG_RUNTIME_DIR, which is the test's; it ends that bus when it ends.
  GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately \
    >"$dir/launcher.log" 2>&1 &
  PIDS+=($!)
  wait_for 30 a11y_status IsEnabled || fail "the accessibility bus did not start"
  # The switch a screen reader throws: org.a11y.Status.IsEnabled on the session bus. Qt 6
  # reads it once, as the application starts, and shows nothing without it, though the bus
  # is named on the root window. QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in the player's
  # environment would do without the switch; a desktop has only the switch, so the test too.
  dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null || fail "accessibility could not be switched on"
  [ "$(a11y_status IsEnabled)" = true ] || fail "accessibility stays off"
}
# Prints the accessibility switch $1 (IsEnabled, ScreenReaderEnabled) as true or false.
a11y_status() {
  dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Get string:org.a11y.Status "string:$1" | awk '{print $NF}'
}
# atspi.py with its arguments. Debian's python3-pyatspi is for the system's Python, which
# another python3 earlier on the PATH would not see.
atspi() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi.py" "$@"; }

# start_stallfs SOURCE_DIR MOUNT_DIR CONTROL_FILE [--stall-after BYTES]: mirrors SOURCE_DIR
# read-only at MOUNT_DIR through a real FUSE file system (stallfs.py) whose reads
# stall_reads holds, fail_reads fails with EIO and resume_reads lets go again; CONTROL_FILE
# is the switch, outside the mount. One such mount per test: the helpers use its switch.
start_stallfs() {
  local source=$1 mount=$2
  STALL_CONTROL=$3
  shift 3
  rm -f "$STALL_CONTROL"
  mkdir -p "$mount"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/stallfs.py" "$source" "$mount" \
    "$STALL_CONTROL" "$@" >"$WORK/stallfs.log" 2>&1 &
  PIDS+=($!)
  MOUNTS+=("$mount")
  wait_for 30 mountpoint -q "$mount" || fail "the FUSE mount did not come up at $mount"
  wait_for 30 ls "$mount" || fail "the FUSE mount does not answer"
}
# The switch is replaced whole, so the file system never reads half of it.
stall_reads() { echo stall >"$STALL_CONTROL.new" && mv "$STALL_CONTROL.new" "$STALL_CONTROL"; }
fail_reads() { echo eio >"$STALL_CONTROL.new" && mv "$STALL_CONTROL.new" "$STALL_CONTROL"; }
resume_reads() { rm -f "$STALL_CONTROL"; }

# Records what the private sound server's sink plays into $WORK/heard.raw (44.1 kHz stereo).
# Returns once the server records: a sound started right after is recorded from its start.
# A client that listens to the sink keeps it playing meanwhile, silence where nothing plays,
# as a sink with a speaker does; what is recorded comes from the sink itself.
record_start() {
  parecord --device=brookwave.monitor --raw /dev/null &
  RECORDER=$!
  PIDS+=($RECORDER)
  listening() { [ -n "$(pactl list short source-outputs)" ]; }
  wait_for 20 listening || fail "the sink's listener did not start"
  sink_record_start "$WORK/heard.raw" || fail "the recorder did not start"
}
# Stops recording once the recording holds everything the sink played until now.
record_stop() {
  sink_record_stop || fail "the recorder did not stop"
  kill "$RECORDER" 2>/dev/null || true
  wait "$RECORDER" 2>/dev/null || true
}

# start_display [nowm]: nowm leaves the screen without a window manager.
start_display() {
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
  PIDS+=($!)
  wait_for 30 test -s "$WORK/display" || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$WORK/display")"
  export XDG_RUNTIME_DIR="$WORK/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
  [ "${1:-}" = nowm ] && return 0
  openbox >/dev/null 2>&1 &
  PIDS+=($!)
  wait_for 30 xprop -root _NET_SUPPORTING_WM_CHECK || fail "openbox did not start"
  # openbox announces itself before it has finished setting up; a window mapped in that
  # moment can stay unmapped.
  sleep 1
}

# The output a test that plays through the private sound server gives start_player: the
# player's own choice (PipeWire's own stream), unless the test's registration names one of
# SDL's drivers for the server in E2E_SDL_DRIVER, to play the same test through SDL.
SERVER_OUTPUT=${E2E_SDL_DRIVER:-default}

# start_player [DRIVER]: starts the player with SDL's disk output, collected into
# $WORK/out.raw, with the player's own choice of output (default: as a desktop starts it,
# with no SDL_AUDIODRIVER), or with SDL's audio driver DRIVER (a sound server's, say).
start_player() {
  if [ "${1:-}" = default ]; then
    env -u SDL_AUDIODRIVER "$BROOKWAVE" >"$WORK/player.log" 2>&1 &
  elif [ -n "${1:-}" ]; then
    SDL_AUDIODRIVER=$1 "$BROOKWAVE" >"$WORK/player.log" 2>&1 &
  else
    mkfifo "$WORK/out.fifo"
    "$E2E_TOOL" collect "$WORK/out.fifo" "$WORK/out.raw" &
    PIDS+=($!)
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/out.fifo" \
      "$BROOKWAVE" >"$WORK/player.log" 2>&1 &
  fi
  PLAYER=$!
  PIDS+=($PLAYER)
  if ! wait_for 30 main_window; then
    echo "display $DISPLAY, player $PLAYER alive: $(kill -0 "$PLAYER" 2>&1 && echo yes)" >&2
    for w in $(xdotool search --pid "$PLAYER" 2>/dev/null); do xwininfo -id "$w" | grep -E 'Map State|geometry' >&2; done
    fail "no main window appeared"
  fi
  MAIN=$(main_window)
}

# The zoom the player draws at; the window's designed pixels are ZOOM x ZOOM blocks on the
# screen, and the helpers below take designed coordinates.
ZOOM=${ZOOM:-1}

# The player's visible top-level window of 403 x 109 (times the zoom).
main_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$PLAYER" 2>/dev/null); do
    if xwininfo -id "$w" | grep -q "Width: $((403 * ZOOM))\$" &&
      xwininfo -id "$w" | grep -q "Height: $((109 * ZOOM))\$"; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# A visible window of the player other than the main window (a dialog or message box).
other_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$PLAYER" 2>/dev/null); do
    [ "$w" = "$MAIN" ] && continue
    xwininfo -id "$w" | grep -q 'Map State: IsViewable' || continue
    echo "$w"
    return 0
  done
  return 1
}
no_other_window() { ! other_window; }

# Clicks at window pixel (x, y) of the main window, which sits at (229, 119).
click() {
  xdotool mousemove $(((229 + $1) * ZOOM)) $(((119 + $2) * ZOOM)) click 1
  sleep 0.2
}

# A region of the main window, as a checksum of its pixels.
region() {
  import -window root -crop "$(($3 * ZOOM))x$(($4 * ZOOM))+$(((229 + $1) * ZOOM))+$(((119 + $2) * ZOOM))" \
    rgb:- 2>/dev/null | md5sum
}

# Whether a region of the main window holds a single colour.
region_plain() {
  [ "$(import -window root -crop "$(($3 * ZOOM))x$(($4 * ZOOM))+$(((229 + $1) * ZOOM))+$(((119 + $2) * ZOOM))" \
    -format '%k' info:- 2>/dev/null)" = 1 ]
}

# Waits for the open dialog, types the full path $1 of a file that is there into it and
# Returns. A machine busy enough can lose the first keys typed while the dialog settles;
# the dialog then says there is no such file, and the path is typed again, as a person does.
choose_in_dialog() {
  wait_for 30 other_window || fail "the open dialog did not appear"
  local dialog try
  dialog=$(other_window)
  dialog_closed() { ! xwininfo -id "$dialog" 2>/dev/null | grep -q 'IsViewable'; }
  # A box of the dialog's own, over it: its title is the dialog's.
  dialog_box() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$PLAYER" 2>/dev/null); do
      if [ "$w" != "$MAIN" ] && [ "$w" != "$dialog" ] &&
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Open ]; then
        echo "$w"
        return 0
      fi
    done
    return 1
  }
  closed_or_box() { dialog_closed || dialog_box >/dev/null; }
  no_dialog_box() { ! dialog_box >/dev/null; }
  for try in 1 2 3; do
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    sleep 0.5
    [ "$try" = 1 ] || xdotool key ctrl+a # what was typed before goes
    xdotool type --delay 10 "$1"
    xdotool key Return
    wait_for 30 closed_or_box || fail "the open dialog did not close"
    dialog_closed && break
    echo "the dialog did not take \"$1\" (try $try): typed again" >&2
    xdotool windowactivate --sync "$(dialog_box)" 2>/dev/null || true
    xdotool key Return
    wait_for 30 no_dialog_box || fail "the dialog's box did not close"
  done
  wait_for 30 no_other_window || fail "the open dialog did not close"
}

# Opens a file through the open button and the real dialog: the full path typed, Return.
open_file() {
  click 245 39
  choose_in_dialog "$1"
  sleep 0.3
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The player's media interface on the session bus, as the desktop's controls use it: a
# method call, a property (of the player interface unless another is named), the playback
# status, the position in whole ms and the open file's track id.
mpris() {
  gdbus call --session --dest org.mpris.MediaPlayer2.brookwave \
    --object-path /org/mpris/MediaPlayer2 --method "$@"
}
prop() { mpris org.freedesktop.DBus.Properties.Get "${2:-org.mpris.MediaPlayer2.Player}" "$1"; }
status() { prop PlaybackStatus | grep -o "'[A-Za-z]*'" | tr -d "'"; }
is_status() { [ "$(status)" = "$1" ]; }
position_ms() { echo $(($(prop Position | grep -o 'int64 -*[0-9]*' | cut -d' ' -f2) / 1000)); }
track_id() { prop Metadata | grep -o "objectpath '[^']*'" | cut -d"'" -f2; }

# The main window's top-left corner on the screen, as "x y".
window_at() {
  xwininfo -id "$MAIN" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    END {print x, y}'
}
window_is_at() { [ "$(window_at)" = "$1 $2" ]; }

# Drags with mouse button $1 from window pixel ($2, $3) by ($4, $5) in two steps, then
# releases; the travel is in screen pixels. The window sits at (229, 119) before.
drag() {
  local x=$(((229 + $2) * ZOOM)) y=$(((119 + $3) * ZOOM))
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown "$1"
  sleep 0.3
  xdotool mousemove $((x + $4 / 2)) $((y + $5 / 2))
  sleep 0.3
  xdotool mousemove $((x + $4)) $((y + $5))
  sleep 0.3
  xdotool mouseup "$1"
  sleep 0.3
}

# Puts the main window back at (229, 119) and waits until it is there.
# Drags by the bare bar with the left, right and middle buttons in turn: each time the window
# follows the pointer's travel and stays where it is when the button is let go.
drag_with_each_button() {
  local button
  for button in 1 3 2; do
    drag "$button" 340 10 -60 40
    wait_for 30 window_is_at 169 159 ||
      fail "button $button: the window is at $(window_at), not moved by the pointer's travel"
    xdotool mousemove 500 500
    sleep 0.8
    window_is_at 169 159 || fail "button $button: the window went on moving after the release"
    window_home
  done
}

# Taps the bare bar with the left, right and middle buttons in turn (press and release in
# one instant, as a touchpad sends), then moves the pointer on by 80 x 60: the window stays
# where it is, and the next click, on the open button, shows the dialog.
tap_with_each_button() {
  local button dialog
  for button in 1 3 2; do
    xdotool mousemove $((229 + 340)) $((119 + 10))
    sleep 0.2
    xdotool click "$button"
    sleep 0.2
    xdotool mousemove $((229 + 340 - 80)) $((119 + 10 + 60))
    sleep 0.5
    window_is_at 229 119 || fail "button $button: a tap on the bar moved the window to $(window_at)"
    click 245 39
    wait_for 30 other_window || fail "button $button: the click after a tap on the bar was lost"
    dialog=$(other_window)
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    xdotool key Escape
    wait_for 30 no_other_window || fail "the open dialog did not close"
  done
}

window_home() {
  xdotool windowmove "$MAIN" 229 119
  wait_for 30 window_is_at 229 119 || fail "the window did not go back home: $(window_at)"
}

# Waits for the player to end; fails unless it ends with exit code 0.
expect_exit_0() {
  for _ in $(seq 300); do kill -0 "$PLAYER" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$PLAYER" 2>/dev/null && fail "the player did not end"
  local code=0
  wait "$PLAYER" || code=$?
  [ "$code" = 0 ] || fail "exit code $code"
}
