#!/usr/bin/env bash
# Configures and builds Quorvel into ./build (or $QUORVEL_BUILD_DIR): every target, or the targets
# named as arguments (for example: scripts/build.sh quorvel).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUORVEL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" --target "$@"
else
  cmake --build "$build_dir"
fi
