#!/usr/bin/env bash
# The real window's pixels where they are fixed: the caption bar, the silver ground, the
# note icons, the glyphs, the black boxes; then, after opening a file, the transport
# buttons' enabled glyphs and the texts.
. "$(dirname "$0")/lib.sh"
start_display
song="$WORK/music/a song.wav"
mkdir -p "$WORK/music"
"$E2E_TOOL" wav "$song" 6000
start_player
xdotool mousemove 5 5

shot() { import -window "$MAIN" -depth 8 "png:$WORK/$1.png"; }
# The colour of pixel (x, y) of a screenshot, as RRGGBB.
pixel() { convert "$WORK/$1.png" -format "%[hex:p{$2,$3}]" info:- | cut -c1-6; }
expect() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$1: pixel ($2, $3) is $got, not $4 ($5)"
}
# How many pixels of a region of a screenshot have the colour RRGGBB.
count() {
  convert "$WORK/$1.png" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | grep -ci "#$6" || true
}

# The application icon offers the window manager all three of its sizes.
icons=$(xprop -id "$MAIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
for size in 16 32 48; do
  echo "$icons" | grep -q "($size x $size)" || fail "no $size x $size window icon: $icons"
done

shot start
expect start 100 10 0066CC "caption bar fill between title and menu"
expect start 376 10 0066CC "caption bar fill between minimize and close"
expect start 300 100 C0C0C0 "silver below the caption bar"
expect start 240 61 000000 "note icon, black"
expect start 237 69 FFFFFF "note icon, white highlight"
expect start 237 70 C0C0C0 "note icon, light grey highlight"
expect start 235 61 C0C0C0 "note icon, through its mask"
expect start 8 3 000000 "caption bar note icon"
expect start 3 3 0066CC "caption bar note icon, through its mask"
expect start 239 37 0000FF "open-folder glyph, blue"
expect start 358 7 000000 "minimize glyph"
expect start 50 40 000000 "file box"
expect start 110 78 000000 "'sec' label box"
for b in "264 24 49 29" "312 24 54 29" "366 24 35 29" "264 56 71 29" "335 56 66 29"; do
  set -- $b
  [ "$(count start "$@" 0000FF)" = 0 ] || fail "a disabled transport button shows blue: $b"
done

open_file "$song"
xdotool mousemove 5 5
transport_shows() {
  local b
  for b in "264 24 49 29" "312 24 54 29" "366 24 35 29" "264 56 71 29" "335 56 66 29"; do
    set -- $b
    # The enabled frame's blue ring: 15 + 15 + 13 + 13 pixels.
    [ "$(count opened "$@" 0000FF)" -ge 56 ] || { echo "no blue-ringed glyph in button $b"; return 1; }
  done
  [ "$(count opened 5 28 222 31 FFFFFF)" -gt 20 ] || { echo "the path is not shown in white"; return 1; }
  [ "$(count opened 125 63 79 18 0080FF)" -gt 5 ] || { echo "the length is not shown in azure"; return 1; }
}
shows_opened() { shot opened && transport_shows; }
wait_for 30 shows_opened || fail "$(transport_shows)"
expect opened 100 10 0066CC "caption bar after opening"
echo "looks: ok"
