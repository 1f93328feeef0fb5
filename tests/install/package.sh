#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it: name, version,
# architecture, dependencies (computed ones and the font packages), what it recommends and
# the file list. As root, with no Brookwave package on the machine, it also installs the
# package for real and checks that removing it leaves nothing behind.
set -euo pipefail
WORK=$(mktemp -d /tmp/brookwave-package.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$WORK/cpack.log")"
arch=$(dpkg --print-architecture)
deb="$WORK/brookwave_${VERSION}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$WORK")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = brookwave ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is $(field Architecture)"
depends=$(field Depends)
for need in libqt6widgets6 libqt6gui6 libavformat libavcodec libswresample libsdl2 libpipewire \
  fonts-wine fonts-roboto-unhinted fonts-comic-neue; do
  echo "$depends" | grep -q "$need" || fail "Depends lacks $need: $depends"
done

recommends=$(field Recommends)
echo "$recommends" | grep -qw qt6-wayland || fail "Recommends lacks qt6-wayland: $recommends"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
expected=$(printf '%s\n' \
  ./usr/bin/brookwave \
  "./usr/share/applications/$APP_ID.desktop" \
  "./usr/share/icons/hicolor/16x16/apps/$APP_ID.png" \
  "./usr/share/icons/hicolor/32x32/apps/$APP_ID.png" \
  "./usr/share/icons/hicolor/48x48/apps/$APP_ID.png" \
  "./usr/share/metainfo/$APP_ID.metainfo.xml" \
  $(ls "$BUILD_DIR"/app/libbrookwave-media.so >/dev/null 2>&1 &&
    echo ./usr/lib/brookwave/libbrookwave-media.so) | sort)
[ "$files" = "$expected" ] || fail "file list differs:
$(diff <(echo "$expected") <(echo "$files"))"

if [ "$(id -u)" = 0 ] && ! dpkg-query -W brookwave >/dev/null 2>&1; then
  dpkg -i "$deb" >"$WORK/dpkg.log" 2>&1 || { dpkg -r brookwave >/dev/null 2>&1 || true; fail "dpkg -i: $(cat "$WORK/dpkg.log")"; }
  installed=$(dpkg -L brookwave | sort)
  dpkg -r brookwave >"$WORK/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$WORK/dpkg.log")"
  for f in $installed; do
    case "$f" in /usr/bin/*|/usr/share/applications/*|/usr/share/metainfo/*|/usr/share/icons/hicolor/*/apps/*)
      [ -e "$f" ] && fail "$f is left after removing the package" ;;
    esac
  done
  echo "installed and removed for real"
fi
echo "package: ok ($(basename "$deb"): $depends)"
