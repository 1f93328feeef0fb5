#!/usr/bin/env bash
# Through a desktop's sound server (a private PipeWire session), with each of SDL's drivers
# for it and with the player's own choice: play a file through the real window, pause in the
# middle, resume, play to the end. What the server's sink played holds every sample of the
# file once, in order: nothing lost or repeated at the pause, nothing cut at the start or the
# end. Left to choose, the player plays through a PipeWire stream of its own: not through
# SDL, whose PipeWire driver wakes twice per quantum, nor through PipeWire's PulseAudio layer,
# which costs the server ten times the wake-ups.
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
song="$WORK/tune.wav"
"$E2E_TOOL" wav "$song" 4000
heard_the_end() { [ "$("$E2E_TOOL" find "$WORK/heard.raw" "$song" 3950 50)" -ge 1 ]; }

for driver in pulseaudio pipewire default; do
  rm -f "$WORK/heard.raw"
  record_start
  start_player "$driver"
  open_file "$song"
  click 339 38; sleep 1.5  # Play
  # The output's threads: PipeWire's loop of the player's own stream, or SDL's audio thread.
  threads=$(cat /proc/"$PLAYER"/task/*/comm)
  if [ "$driver" = default ]; then
    streams=$(pactl list sink-inputs)
    grep -q 'application.name = "Brookwave"' <<<"$streams" || fail "no stream named after the player"
    ! grep -q 'client.api = "pipewire-pulse"' <<<"$streams" || fail "default: went through the PulseAudio layer"
    grep -qx pw-output <<<"$threads" || fail "default: not the player's own PipeWire stream"
    ! grep -q '^SDLAudio' <<<"$threads" || fail "default: played through SDL"
  else
    grep -q '^SDLAudio' <<<"$threads" || fail "$driver: not played through SDL"
  fi
  click 299 70; sleep 1.0  # Pause
  click 299 70            # Pause again: plays on, to the end
  wait_for 60 heard_the_end || fail "$driver: the end of the file was never heard"
  heard_whole() { got=$("$E2E_TOOL" whole "$WORK/heard.raw" "$song") && [ "$got" = whole ]; }
  wait_for 30 heard_whole || fail "$driver: what the server played $got"
  record_stop
  kill "$PLAYER"
  wait "$PLAYER" 2>/dev/null || true
  echo "$driver: whole"
done
echo "server: ok"
