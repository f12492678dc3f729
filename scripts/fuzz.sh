#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer and the address and undefined-behaviour
# sanitizers into ./build-fuzz (or $QUORVEL_FUZZ_BUILD_DIR), runs each for SECONDS (default 60) one
# after the other, and prints a table: target, runs, seconds, crashes.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Each target starts from its seeds (fuzz/corpus/TARGET) and the inputs that once failed
# (fuzz/regressions/TARGET); what it learns goes to build-fuzz/corpus/TARGET, so a later run goes on
# from there. An input that crashes or hangs a target is copied into fuzz/regressions/TARGET, where the
# normal test run replays it (tests fuzz_replay_TARGET). Exit status 1 when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
all_targets=(ini textfile projectfile articlepage markedblock schedulelist ftpreply)
targets=("${@:-${all_targets[@]}}")
build_dir=${QUORVEL_FUZZ_BUILD_DIR:-build-fuzz}
compiler=${QUORVEL_FUZZ_CXX:-clang++-14}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DQUORVEL_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" --target "${targets[@]/#/quorvel_fuzz_}"

# Inputs longer than any line or reply limit the readers enforce would only slow the search down;
# the reply reader's 8 KB line limit is reached with a little more.
max_len_for() {
  case "$1" in
  ftpreply) echo 9000 ;;
  projectfile | schedulelist) echo 8192 ;;
  *) echo 4096 ;;
  esac
}

results=()
failed=0
for target in "${targets[@]}"; do
  work="$build_dir/corpus/$target"
  artifacts="$build_dir/artifacts/$target"
  regressions="fuzz/regressions/$target"
  mkdir -p "$work" "$artifacts"
  rm -f "$artifacts"/*
  log="$build_dir/fuzz-$target.log"
  seeds=("fuzz/corpus/$target")
  [ -d "$regressions" ] && seeds+=("$regressions")
  start=$(date +%s)
  set +e
  # -fork keeps the run going past the first failure, so one run finds what it can in the time;
  # ignore_* keep a crash, a time-out or too much memory from ending the whole run.
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build_dir/fuzz/quorvel_fuzz_$target" "$work" "${seeds[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len_for "$target")" \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1
  set -e
  elapsed=$(($(date +%s) - start))
  runs=$(grep -o 'exec/s: [0-9]*\|#[0-9]*' "$log" | grep -o '^#[0-9]*' | tail -1 | tr -d '#')
  crashes=$(find "$artifacts" -type f | wc -l)
  if [ "$crashes" -gt 0 ]; then
    failed=1
    mkdir -p "$regressions"
    cp "$artifacts"/* "$regressions"/
  fi
  results+=("$(printf '%-14s %12s %8s %8s' "$target" "${runs:-?}" "$elapsed" "$crashes")")
done

printf '%-14s %12s %8s %8s\n' target runs seconds crashes
printf '%s\n' "${results[@]}"
if [ "$failed" -ne 0 ]; then
  echo "New failing inputs were copied into fuzz/regressions/ (logs: $build_dir/fuzz-TARGET.log)."
fi
exit "$failed"
