#!/usr/bin/env bash
# Compiles the Windows platform layer (the system's data protection and Word automation, plain C++
# without Qt) with the MinGW-w64 cross compiler, together with its own check program, and runs that
# under Wine in a private, throw-away Wine folder. Needs the Debian packages g++-mingw-w64-x86-64-posix
# and wine64 (scripts/install-deps.sh brings them). With --compile-only nothing is run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=x86_64-w64-mingw32-g++-posix
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

if ! command -v "$cxx" >/dev/null; then
  echo "check-windows: $cxx is missing (Debian package g++-mingw-w64-x86-64-posix)" >&2
  exit 1
fi

work=$(mktemp -d)
stop_wine() {
  # The Wine server of the private folder outlives the program by a few seconds: stop it now.
  if [ -d "$work/wine" ] && [ -x "$wineserver" ]; then
    WINEPREFIX="$work/wine" "$wineserver" -k 2>/dev/null || true
    WINEPREFIX="$work/wine" "$wineserver" -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_wine EXIT

echo "check-windows: compiling the Windows platform layer"
# -static: the program needs no MinGW runtime libraries beside it.
"$cxx" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -static \
  -I "$root/src/project" -I "$root/src/generate" \
  "$root/src/project/DataProtection_win.cpp" \
  "$root/src/generate/WordAutomation_win.cpp" \
  "$root/tests/windows/WindowsLayerCheck.cpp" \
  -lcrypt32 -lole32 -loleaut32 -luuid \
  -o "$work/WindowsLayerCheck.exe"

if [ "${1:-}" = --compile-only ]; then
  echo "check-windows: compiled; not run (--compile-only)"
  exit 0
fi
if [ ! -x "$wine" ]; then
  echo "check-windows: $wine is missing (Debian package wine64)" >&2
  exit 1
fi

echo "check-windows: running the checks under Wine"
# A fresh Wine folder each time; no display, no offers to install Mono or Gecko.
mkdir "$work/wine"
WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
  timeout 300 "$wine" "$work/WindowsLayerCheck.exe"
