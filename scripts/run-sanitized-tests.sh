#!/usr/bin/env bash
# Builds the program and the tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-sanitize (or $QUORVEL_SANITIZE_BUILD_DIR) and runs every test except those labelled "slow":
# their real peers (LibreOffice, vsftpd, TLS, proxies) make them slow, and they spend that time
# waiting rather than in our code. --all runs the slow ones too. Further arguments go to ctest (for
# example: -R test_common). The first fault ends the test program with a report on standard error.
#
# g++, the compiler of the normal build and the package: the code checked is the code shipped, its
# sanitizer runtimes come with g++ itself, and its reports name file and line without an external
# symbolizer. The clang build (scripts/build-clang.sh) covers the second compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUORVEL_SANITIZE_BUILD_DIR:-build-sanitize}
selection=(--label-exclude slow)
if [ "${1:-}" = "--all" ]; then
  selection=()
  shift
fi

# -O1: about twice as fast as -O0 under the sanitizers, with exact stack traces. No -DNDEBUG, so
# assertions are checked too. The compiler is chosen when the folder is first configured.
CXX=${CXX:-g++} cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DQUORVEL_SANITIZE=ON >/dev/null
cmake --build "$build_dir"

# halt_on_error: the first report ends the process with an error, so the test fails; the programs the
# tests start inherit these settings. Leaks are reported when a process exits (Qt and the system
# libraries report none: what they keep until exit stays reachable, so no suppressions are needed).
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:color=never"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:report_error_type=1:color=never"
if [ ${#selection[@]} -gt 0 ]; then
  slow=$(ctest --test-dir "$build_dir" -N -L slow | sed -n 's/^ *Test *#[0-9]*: //p' | tr '\n' ' ')
  echo "run-sanitized-tests: left out, labelled slow (they wait on real peers; the ThreadSanitizer run has them): $slow"
fi
# Three at a time on two cores, as in the normal run: the tests wait on servers and child programs.
ctest --test-dir "$build_dir" --output-on-failure -j3 "${selection[@]}" "$@"
