# Sourced by the end-to-end tests and bench/window_bench: a private PipeWire session (the
# server, its session manager and its PulseAudio front) with a null sink named "brookwave"
# as the default output, what a desktop's sound server does with no sound card. Nothing of
# the machine's own session is touched. Needs wait_for and the PIDS array of the caller.
#
#   start_sound_server DIR [RATE [QUANTUM]]
#                                    DIR is a fresh folder for the session's sockets and
#                                    configuration; RATE fixes the server's clock (44100
#                                    lets 44.1 kHz sound pass unresampled, bit for bit) and
#                                    makes its quanta at least QUANTUM frames (2048 unless
#                                    given; the server's own default is 1024)
# Exports XDG_RUNTIME_DIR, XDG_CONFIG_HOME and DBUS_SESSION_BUS_ADDRESS for the clients, and
# sets SERVER_PIDS. Returns non-zero when a part does not come up. Called again with the same
# DIR after stop_sound_server, it brings the server back on the same session bus.
#
#   stop_sound_server                ends the server, its session manager and its PulseAudio
#                                    front, as when a desktop's sound server goes away
start_sound_server() {
  local dir=$1 rate=${2:-} quantum=${3:-2048}
  export XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
  if [ -n "$rate" ]; then
    # Quanta of at least 2048 frames by default, as a desktop that saves power has: on a
    # busy machine (a test run, say) the graph then rarely runs late and drops a buffer.
    printf 'context.properties = {\n  default.clock.rate = %s\n  default.clock.allowed-rates = [ %s ]\n  default.clock.min-quantum = %s\n}\n' \
      "$rate" "$rate" "$quantum" >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/rate.conf"
  fi
  if [ "${DBUS_SESSION_BUS_ADDRESS:-}" != "unix:path=$XDG_RUNTIME_DIR/bus" ]; then
    dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" >/dev/null 2>&1 &
    PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  fi
  wait_for 30 test -S "$XDG_RUNTIME_DIR/bus" || { sound_server_failed "the session bus"; return 1; }
  pipewire >>"$dir/pipewire.log" 2>&1 &
  SERVER_PIDS=($!)
  wait_for 30 test -S "$XDG_RUNTIME_DIR/pipewire-0" ||
    { sound_server_failed "pipewire" "$dir/pipewire.log"; return 1; }
  wireplumber >>"$dir/wireplumber.log" 2>&1 &
  SERVER_PIDS+=($!)
  # The PulseAudio front makes its folder only when it is missing, and gives up when a
  # client (pactl below, asking whether it is up yet) made it in between: it is made first.
  mkdir -p -m 700 "$XDG_RUNTIME_DIR/pulse"
  pipewire-pulse >>"$dir/pipewire-pulse.log" 2>&1 &
  SERVER_PIDS+=($!)
  PIDS+=("${SERVER_PIDS[@]}")
  wait_for 30 pactl info || { sound_server_failed "pipewire-pulse" "$dir/pipewire-pulse.log"; return 1; }
  pactl load-module module-null-sink sink_name=brookwave ${rate:+rate=$rate} >/dev/null ||
    { sound_server_failed "the null sink" "$dir/pipewire-pulse.log"; return 1; }
  pactl set-default-sink brookwave
  # The session manager links new streams to the default sink only once it has seen it.
  wait_for 30 sh -c 'pactl get-default-sink | grep -qx brookwave' ||
    { sound_server_failed "the default sink" "$dir/wireplumber.log"; return 1; }
}

# Says which part of the session did not come up, with the end of its log.
sound_server_failed() {
  echo "sound server: $1 did not come up" >&2
  [ -n "${2:-}" ] && [ -s "$2" ] && tail -n 5 "$2" | sed 's/^/  /' >&2
  return 0
}

stop_sound_server() {
  kill "${SERVER_PIDS[@]}" 2>/dev/null || true
  wait "${SERVER_PIDS[@]}" 2>/dev/null || true
  # Gone for its clients too: nothing answers on its sockets.
  rm -f "$XDG_RUNTIME_DIR/pipewire-0" "$XDG_RUNTIME_DIR/pipewire-0.lock" \
    "$XDG_RUNTIME_DIR/pulse/native"
}
