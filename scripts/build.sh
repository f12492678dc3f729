#!/usr/bin/env bash
# Configures and builds Quorvel into ./build (or $QUORVEL_BUILD_DIR): every target, or the targets
# named as arguments (for example: scripts/build.sh quorvel).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUORVEL_BUILD_DIR:-build}
# Optimised, with line tables only (-g1): enough for backtraces and a third cheaper to compile than full
# debug info. Configure a folder of your own with -DCMAKE_BUILD_TYPE=Debug for a debugger session.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" --target "$@"
else
  cmake --build "$build_dir"
fi
