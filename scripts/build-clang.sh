#!/usr/bin/env bash
# Builds Quorvel with clang 14 into ./build-clang (or $QUORVEL_CLANG_BUILD_DIR): every target, or the
# targets named as arguments. The compiler is chosen when the folder is first configured.
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang-14 CXX=clang++-14 QUORVEL_BUILD_DIR=${QUORVEL_CLANG_BUILD_DIR:-build-clang} bash scripts/build.sh "$@"
