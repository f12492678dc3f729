#!/usr/bin/env bash
# Fresh Debian 12 machine to a running program: install what is missing, build, run the main job on the
# bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
program="${QUORVEL_BUILD_DIR:-build}/src/app/quorvel"
if [ -f examples/demo/demo.prj ]; then
  "$program" show examples/demo/demo.prj
else
  "$program" --version
fi
