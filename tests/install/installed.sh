#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the desktop entry and the metainfo validate, the
# entry offers the player for the sound files it opens, the theme icons are PNGs of their
# sizes, and the installed binary opens its window titled "Brookwave" with all three icon
# sizes and a WM_CLASS that its desktop entry names, and plays an MP3 with everything it
# needs found where it was installed.
. "$(dirname "$0")/../e2e/lib.sh"

prefix="$WORK/prefix"
cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
desktop="$prefix/share/applications/$APP_ID.desktop"
metainfo="$prefix/share/metainfo/$APP_ID.metainfo.xml"
[ -x "$prefix/bin/brookwave" ] || fail "no bin/brookwave"
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
appstreamcli validate --no-net --explain "$metainfo" >"$WORK/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$WORK/appstream.log")"
# "Open with" hands the chosen file over as the one argument.
grep -qx 'Exec=brookwave %f' "$desktop" || fail "Exec does not hand over one file: $(grep ^Exec "$desktop")"
# Each type the entry names is one that shared-mime-info knows, as a type or an alias; and
# for each kind of file the open dialog offers, the type shared-mime-info gives its
# extension lists the entry in the cache that file managers read.
mime=/usr/share/mime
for type in $(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' '); do
  grep -qx "$type" "$mime/types" || grep -q "^$type " "$mime/aliases" ||
    fail "shared-mime-info knows no type $type"
done
update-desktop-database "$prefix/share/applications" || fail "update-desktop-database failed"
cache="$prefix/share/applications/mimeinfo.cache"
for ext in mp3 mp2 wma wav; do
  offered=no
  for type in $(awk -F: -v glob="*.$ext" '$3 == glob {print $2}' "$mime/globs2"); do
    grep -q "^$type=.*$APP_ID.desktop" "$cache" && offered=yes
  done
  [ "$offered" = yes ] || fail "a .$ext file is not offered to the player: $(cat "$cache")"
done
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
