# Sourced by the end-to-end tests and bench/window_bench: a private PipeWire session (the
# server, its session manager and its PulseAudio front) with a sink named "brookwave" as the
# default output, what a desktop's sound server does with no sound card. The sink writes what
# it plays into a pipe from inside the server's own cycle, and sink-tap.py copies that into a
# recording on demand: a recording loses nothing when the machine holds every process up for
# a moment, where a recording client of the server loses the server's cycles it missed.
# Nothing of the machine's own session is touched. Needs wait_for and the PIDS array of the
# caller.
#
#   start_sound_server DIR [RATE [QUANTUM]]
#                                    DIR is a fresh folder for the session's sockets and
#                                    configuration; RATE fixes the server's clock (44100
#                                    lets 44.1 kHz sound pass unresampled, bit for bit) and
#                                    makes its quanta at least QUANTUM frames (2048 unless
#                                    given; the server's own default is 1024)
# Exports XDG_RUNTIME_DIR, XDG_CONFIG_HOME and DBUS_SESSION_BUS_ADDRESS for the clients, and
# sets SERVER_PIDS and SINK_CONTROL. Returns non-zero when a part does not come up. Called
# again with the same DIR after stop_sound_server, it brings the server back on the same
# session bus, and recordings go on.
#
#   stop_sound_server                ends the server, its session manager and its PulseAudio
#                                    front, as when a desktop's sound server goes away
#
#   sink_record_start FILE           from now on, what the sink plays goes into FILE (16-bit
#                                    stereo at the sink's rate), which is emptied first
#   sink_record_stop                 ends the recording once it holds all the sink played
start_sound_server() {
  local dir=$1 rate=${2:-} quantum=${3:-2048}
  export XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
  # The sink, in the server itself. Its pipe outlives the server, as does the tap that drains
  # it, so a server that comes back writes into the same recording.
  SINK_CONTROL="$dir/recording"
  if [ ! -p "$dir/sink.fifo" ]; then
    mkfifo "$dir/sink.fifo"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/sink-tap.py" "$dir/sink.fifo" "$SINK_CONTROL" \
      >>"$dir/sink-tap.log" 2>&1 &
    PIDS+=($!)
    wait_for 30 test -e "$SINK_CONTROL.ready" ||
      { sound_server_failed "the sink's tap" "$dir/sink-tap.log"; return 1; }
  fi
  cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/sink.conf" <<EOF
context.modules = [
  { name = libpipewire-module-pipe-tunnel
    args = {
      tunnel.mode = sink
      pipe.filename = "$dir/sink.fifo"
      audio.format = S16LE
      audio.rate = ${rate:-48000}
      audio.channels = 2
      audio.position = [ FL FR ]
      stream.props = { node.name = brookwave node.description = brookwave }
    }
  }
]
EOF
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
  wait_for 30 sh -c 'pactl list short sinks | grep -qw brookwave' ||
    { sound_server_failed "the sink" "$dir/pipewire.log"; return 1; }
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

sink_record_start() {
  rm -f "$1"
  echo "$1" >"$SINK_CONTROL.new" && mv "$SINK_CONTROL.new" "$SINK_CONTROL"
  wait_for 20 test -e "$SINK_CONTROL.on"
}

sink_record_stop() {
  rm -f "$SINK_CONTROL"
  wait_for 20 sh -c "! test -e '$SINK_CONTROL.on'"
}
