#!/bin/sh
# Window build benchmark: the same project built by `quorvel build --yes --no-save` and from the
# window ("Process All Files Now!", Summary answered Go!), side by side in one run, printing the CPU
# time (user + system, every thread) of each process and their ratio. The window runs on Xvfb when
# it is installed, else on the offscreen platform.
#
#   bench/run-window-bench.sh [WORK_FOLDER]      (default: /tmp/quorvel-window-bench)
#
# BENCH_ARTICLES=20000 and BENCH_ROUNDS=3 change the corpus size and the number of pairs.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=${1:-/tmp/quorvel-window-bench}
articles=${BENCH_ARTICLES:-20000}
rounds=${BENCH_ROUNDS:-3}
mkdir -p "$work/wrapper"
work=$(cd "$work" && pwd)

# The program and the window driver, built in a wrapper project with the same flags.
build="$work/build"
cat >"$work/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(QuorvelWindowBench CXX)
add_subdirectory("$root" quorvel)
add_executable(window_build_bench "$root/bench/window_build_bench.cpp")
target_link_libraries(window_build_bench PRIVATE quorvel_ui)
CMAKE
cmake -S "$work/wrapper" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build" -j2 quorvel window_build_bench >/dev/null
quorvel="$build/quorvel/src/app/quorvel"
driver="$build/window_build_bench"

corpus="$work/corpus-$articles"
[ -f "$corpus/bench.prj" ] || /usr/bin/python3 "$here/make-corpus.py" "$articles" 30 "$corpus" >/dev/null

xvfb_pid=""
if command -v Xvfb >/dev/null 2>&1; then
    display=:$((100 + $$ % 100))
    Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT INT TERM
    sleep 1
    platform="DISPLAY=$display QT_QPA_PLATFORM=xcb"
else
    platform="QT_QPA_PLATFORM=offscreen"
fi
# $platform is two words without blanks of their own: left unquoted on purpose below.

cpu() { /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.2f", $1 + $2 }'; }

printf '%-6s %-8s %-8s %-6s\n' round cli-cpu win-cpu ratio
round=1
while [ "$round" -le "$rounds" ]; do
    rm -rf "$corpus/site"
    cli=$(cd "$corpus" && cpu "$quorvel" build bench.prj --yes --no-save)
    rm -rf "$corpus/site"
    # shellcheck disable=SC2086
    win=$(cd "$corpus" && cpu env $platform "$driver" bench.prj)
    printf '%-6s %-8s %-8s %-6s\n' "$round" "$cli" "$win" "$(echo "$win $cli" | awk '{ printf "%.2f", $1 / $2 }')"
    round=$((round + 1))
done
