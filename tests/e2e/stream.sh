#!/usr/bin/env bash
# What the sound server is told of the player's stream, with its own PipeWire stream and
# with each of SDL's drivers for the server: the application's name, its desktop entry's id
# and icon, that it plays music, and the playing file's name, as a desktop's volume control
# lists them (pactl list sink-inputs).
. "$(dirname "$0")/lib.sh"
start_display
start_sound_server "$WORK/sound" 44100 || fail "the private sound server did not start"
song="$WORK/music/Brook Song.wav"
mkdir -p "$WORK/music"
"$E2E_TOOL" wav "$song" 4000
entry=$(ls "$(dirname "$BROOKWAVE")/../packaging/"*.desktop)
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -n "$icon" ] || fail "the desktop entry names no icon"
id=$(basename "$entry" .desktop)

for driver in default pipewire pulseaudio; do
  start_player "$driver"
  open_file "$song"
  click 339 38  # Play
  playing() { pactl list sink-inputs | grep -q 'media.name = "Brook Song.wav"'; }
  wait_for 30 playing || fail "$driver: no stream named after the file:
$(pactl list sink-inputs)"
  streams=$(pactl list sink-inputs)
  for want in 'application.name = "Brookwave"' "application.id = \"$id\"" \
    "application.icon_name = \"$icon\"" 'media.role = "music"' 'media.name = "Brook Song.wav"'; do
    grep -qF "$want" <<<"$streams" || fail "$driver: the stream lacks $want:
$streams"
    echo "$driver: $(grep -F "$want" <<<"$streams" | head -1 | sed 's/^[[:space:]]*//')"
  done
  kill "$PLAYER"
  wait "$PLAYER" 2>/dev/null || true
done
echo "stream: ok"
