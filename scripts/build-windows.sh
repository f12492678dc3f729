#!/usr/bin/env bash
# Builds Quorvel for Windows x86_64 on Debian with MinGW-w64, into ./build-windows (or
# $QUORVEL_WINDOWS_BUILD_DIR), and packs it:
#   build-windows/Quorvel-VERSION-win64-setup.exe   the installer (silent with /S)
#   build-windows/Quorvel-VERSION-win64.zip         the same folder to unpack anywhere
# Both hold quorvel.exe (the window and every command), quorvel.com (the same from a console), Qt's
# libraries and plug-ins and the MinGW-w64 runtime, stripped.
# The Qt comes from scripts/build-windows-qt.sh (its cache, or built now: minutes). The window's
# pictures are drawn by Qt Svg on Linux; that Qt has none, so they are rendered to PNG files here by the
# host's Qt Svg (tools/render-pictures.cpp).
# Environment: QUORVEL_JOBS (parallel jobs, default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${QUORVEL_WINDOWS_BUILD_DIR:-$root/build-windows}
case $build_dir in /*) ;; *) build_dir=$root/$build_dir ;; esac
jobs=${QUORVEL_JOBS:-$(nproc)}

say() { echo "build-windows: $*" >&2; }

for tool in makensis cpack pkg-config g++; do
  if ! command -v "$tool" >/dev/null; then
    say "$tool is missing (scripts/install-deps.sh installs what is needed)"
    exit 1
  fi
done

qt=$(QUORVEL_JOBS=$jobs bash "$root/scripts/build-windows-qt.sh")

say "rendering the window's pictures"
mkdir -p "$build_dir/host"
renderer=$build_dir/host/render-pictures
if [ ! -x "$renderer" ] || [ "$root/tools/render-pictures.cpp" -nt "$renderer" ]; then
  # shellcheck disable=SC2046 # pkg-config gives several words
  g++ -std=c++20 -O1 -fPIC "$root/tools/render-pictures.cpp" $(pkg-config --cflags --libs Qt6Svg Qt6Gui) \
    -o "$renderer.new"
  mv "$renderer.new" "$renderer"
fi
rm -rf "$build_dir/pictures"
QT_QPA_PLATFORM=offscreen "$renderer" "$build_dir/pictures" "$root"/src/ui/resources/*.svg 2>/dev/null

say "configuring"
# pkg-config would offer this machine's Linux libraries to the Windows build: it finds none, so an
# optional library found through it (none is cross-built) turns its feature off.
mkdir -p "$build_dir/no-pkg-config"
export PKG_CONFIG_LIBDIR=$build_dir/no-pkg-config PKG_CONFIG_PATH=
# A build folder made with another Qt (another cache key) names that one's toolchain file: start anew.
if [ -f "$build_dir/CMakeCache.txt" ] &&
  ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$qt/mingw-w64-toolchain.cmake" "$build_dir/CMakeCache.txt"; then
  rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
fi
cmake -S "$root" -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$qt/mingw-w64-toolchain.cmake" -DCMAKE_PREFIX_PATH="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DQUORVEL_PICTURE_PNG_DIR="$build_dir/pictures" >"$build_dir/configure.log" 2>&1 || {
  cat "$build_dir/configure.log" >&2
  say "configuring failed"
  exit 1
}
say "building with $jobs jobs"
cmake --build "$build_dir" --parallel "$jobs"

say "packing the installer and the zip"
rm -f "$build_dir"/Quorvel-*-win64-setup.exe "$build_dir"/Quorvel-*-win64.zip
(cd "$build_dir" && cpack -G "NSIS;ZIP" >"$build_dir/cpack.log" 2>&1) || {
  cat "$build_dir/cpack.log" >&2
  for log in "$build_dir"/_CPack_Packages/*/NSIS/NSISOutput.log; do
    [ -f "$log" ] && tail -30 "$log" >&2
  done
  say "packing failed"
  exit 1
}
for file in "$build_dir"/Quorvel-*-win64-setup.exe "$build_dir"/Quorvel-*-win64.zip; do
  [ -f "$file" ] || { say "$(basename "$file") was not made"; exit 1; }
  say "made $file ($(du -h "$file" | cut -f1))"
done
