#!/usr/bin/env bash
# Fresh Debian 12 machine to a passed test suite: install what is missing, build, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh tests
bash scripts/build.sh
# Four at a time on two cores: most tests wait on servers and LibreOffice rather than compute. The
# tests must leave accounts and /etc as they found them.
bash scripts/check-no-trace.sh ctest --test-dir "${QUORVEL_BUILD_DIR:-build}" --output-on-failure -j4
