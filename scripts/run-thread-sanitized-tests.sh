#!/usr/bin/env bash
# Builds the program and the tests with ThreadSanitizer into ./build-tsan (or $QUORVEL_TSAN_BUILD_DIR)
# and runs every test, those labelled "slow" too: most builds read articles ahead on a worker, the
# window runs its work on one, the programs the tests start are this build's quorvel, and each test
# program has a second thread anyway (Qt Test's watchdog). Leaving out the 30 tests that start no
# thread of ours would save about 20 s on two cores: less than a label is worth that every new test
# would have to remember. Further arguments go to ctest (for example: -R test_generate). The first
# report ends the program that made it, so its test fails.
#
# g++, the compiler of the normal build and the package: the code checked is the code shipped, and its
# runtime comes with g++ and names file and line without an external symbolizer. Both runtimes, g++
# 12's and clang 14's, need the two fixes in tests/tsan; with them CXX=clang++-14 passes too and finds
# nothing more.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUORVEL_TSAN_BUILD_DIR:-build-tsan}
# "quorvel schedule install" copies QUORVEL_* variables into the timers it writes, which tests compare.
unset QUORVEL_TSAN_BUILD_DIR

# -O1, as in the other sanitized run: quicker than -O0, with stack traces that still name every frame.
# No -DNDEBUG, so assertions are checked too. The compiler is chosen when the folder is first configured.
CXX=${CXX:-g++} cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DQUORVEL_SANITIZE_THREAD=ON >/dev/null
cmake --build "$build_dir"

# Qt's libraries are not built for ThreadSanitizer: tests/tsan/suppressions.txt says what of theirs is
# not checked and why. halt_on_error: the first report ends the process with an error; the programs
# the tests start inherit these settings. GLib, the event loop under Qt's, hands memory between
# threads through a slice allocator of its own under locks the runtime cannot see: always-malloc (its
# switch for memory checkers) makes each block an ordinary allocation.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan/suppressions.txt:color=never"
export G_SLICE=always-malloc

# The runtimes of g++ 12 and clang 14 were made for mmap randomisation of at most 28 bits (what Debian
# 12's kernel uses); a kernel set to more can give them mappings they refuse at start ("unexpected
# memory mapping"). setarch -R turns randomisation off for ctest and everything it starts.
launcher=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
  echo "run-thread-sanitized-tests: vm.mmap_rnd_bits is above 28; the tests run without address randomisation"
  launcher=(setarch "$(uname -m)" -R)
fi

echo "run-thread-sanitized-tests: every test runs, the slow ones too; none is left out"
# Three at a time on two cores, as in the other runs: the tests wait on servers and child programs.
"${launcher[@]}" ctest --test-dir "$build_dir" --output-on-failure -j3 "$@"
