#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the desktop entry and the metainfo validate, the
# theme icons are PNGs of their sizes, and the installed binary opens its window titled
# "Brookwave" with all three icon sizes and a WM_CLASS that its desktop entry names, and
# plays an MP3 with everything it needs found where it was installed.
. "$(dirname "$0")/../e2e/lib.sh"

prefix="$WORK/prefix"
cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
desktop="$prefix/share/applications/$APP_ID.desktop"
metainfo="$prefix/share/metainfo/$APP_ID.metainfo.xml"
[ -x "$prefix/bin/brookwave" ] || fail "no bin/brookwave"
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
appstreamcli validate --no-net --explain "$metainfo" >"$WORK/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$WORK/appstream.log")"
grep -q '^MimeType=' "$desktop" && fail "the desktop entry names file types the program never opens"
grep -q '^Exec=brookwave$' "$desktop" || fail "Exec is not the bare program: $(grep ^Exec "$desktop")"
for size in 16 32 48; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"
  [ "$(identify -format '%m %wx%h' "$png" 2>/dev/null)" = "PNG ${size}x${size}" ] ||
    fail "$png is not a ${size}x${size} PNG"
done

BROOKWAVE="$prefix/bin/brookwave"
# Started from elsewhere, so nothing of the build folder can be found by accident.
cd "$WORK"
start_display
start_player

title=$(xprop -id "$MAIN" _NET_WM_NAME | sed 's/.*= "\(.*\)"/\1/')
[ "$title" = "Brookwave" ] || fail "title is '$title'"
wm_class=$(xprop -id "$MAIN" WM_CLASS | sed 's/.*= "\(.*\)", "\(.*\)"/\2/')
want=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] && [ "$wm_class" = "$want" ] ||
  fail "WM_CLASS class '$wm_class' does not match StartupWMClass '$want'"
icons=$(xprop -id "$MAIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
for size in 16 32 48; do
  echo "$icons" | grep -q "Icon ($size x $size)" || fail "_NET_WM_ICON lacks $size x $size: $icons"
done
song="$WORK/song.mp3"
"$E2E_TOOL" mp3 "$song" 3000
open_file "$song"
click 339 38  # Play
played() { [ "$("$E2E_TOOL" find "$WORK/out.raw" "$song" 1000 500)" -ge 1 ]; }
wait_for 20 played || fail "the installed player did not play the file"
echo "installed: ok ($icons)"
