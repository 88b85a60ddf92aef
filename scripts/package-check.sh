#!/usr/bin/env bash
# Installs the game into a temporary prefix and checks what a desktop sees of it: the desktop
# entry and the AppStream metainfo validate, the installed binary finds its content with no flags
# and runs 600 frames headless, and cpack builds the Debian package with its dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir="${TINWING_BUILD_DIR:-build}"
TINWING_BUILD_TARGET=tinwing bash scripts/build.sh

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
app_id=io.github.tinwing.Tinwing

desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app_id.metainfo.xml"
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -s "$icon" ] || { echo "missing icon $icon" >&2; exit 1; }
done
if [ -e "$prefix/share/tinwing/generated/video/test_2s.mp4" ]; then
  echo "the build's test clips were installed" >&2
  exit 1
fi

# From another directory, with no --content: the binary finds share/tinwing beside its bin/.
summary="$(cd "$work" && SDL_AUDIODRIVER=dummy "$prefix/bin/tinwing" --headless --frames 600 \
  --scene S3_CityToy --autopilot --data-dir "$work/data" | tail -n 1)"
echo "installed run: $summary"
case "$summary" in
  *'"frames":600'*) ;;
  *) echo "the installed binary did not run 600 frames" >&2; exit 1 ;;
esac

(cd "$build_dir" && cpack -G DEB -B "$work/deb" >/dev/null)
deb="$(ls "$work"/deb/*.deb)"
dpkg-deb --field "$deb" Package Version Depends
depends="$(dpkg-deb --field "$deb" Depends)"
for needed in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libavcodec59 libsqlite3-0 \
  fonts-dejavu-core; do
  case "$depends" in
    *"$needed"*) ;;
    *) echo "the package does not depend on $needed" >&2; exit 1 ;;
  esac
done
contents="$(dpkg-deb --contents "$deb")"
for path in ./usr/bin/tinwing ./usr/share/tinwing/content/build.json \
  "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml"; do
  grep -qF " $path" <<<"$contents" || { echo "the package has no $path" >&2; exit 1; }
done
echo "package check passed: $(basename "$deb")"
