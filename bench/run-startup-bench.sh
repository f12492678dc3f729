#!/bin/sh
# Start-up benchmark: what starting the program costs a command, side by side with another build of
# the program (the anchor: for example one from before a change), in the same run. For each program:
# the shared objects it loads for a command (ldd), and `perf stat -r ROUNDS` of `quorvel --version`
# and of `quorvel build` of the demo project (10 articles, pages unchanged after the first build).
#
#   bench/run-startup-bench.sh PROGRAM [ANCHOR] [WORK_FOLDER]   (default: /tmp/quorvel-startup-bench)
#
# BENCH_ROUNDS=N repeats each measurement N times (default 30). Needs perf (Debian's linux-perf).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
program=$1
anchor=${2:-}
work=${3:-/tmp/quorvel-startup-bench}
rounds=${BENCH_ROUNDS:-30}

mkdir -p "$work/home"
work=$(cd "$work" && pwd)
# Every program keeps its data in the work folder, not beside itself.
QUORVEL_HOME="$work/home"
QT_QPA_PLATFORM=offscreen
export QUORVEL_HOME QT_QPA_PLATFORM

escape() { printf '%s' "$1" | sed -e 's/[\\|&]/\\&/g'; }
sed -e "s|@DEMO_DIR@|$(escape "$root/examples/demo")|g" -e "s|@SITE_DIR@|$(escape "$work/site")|g" \
    "$root/examples/demo/demo.prj.in" >"$work/demo.prj"

# Wall ms, CPU ms (task-clock) and page faults, averages of ROUNDS runs of a command (perf stat -r).
measure() {
    LC_ALL=C perf stat -r "$rounds" -e task-clock,page-faults "$@" 2>"$work/perf.out" >/dev/null
    awk '/task-clock/ {cpu = $1} /page-faults/ {faults = $1} /seconds time elapsed/ {wall = $1 * 1000}
         END {printf "%9.1f %9.1f %7s\n", wall, cpu, faults}' "$work/perf.out"
}

printf '%-10s %-28s %7s %9s %9s %7s\n' program command objects wall-ms cpu-ms faults
for p in "$program" ${anchor:+"$anchor"}; do
    [ "$p" = "$program" ] && label=new || label=anchor
    objects=$(ldd "$p" | wc -l)
    "$p" build "$work/demo.prj" --yes --overwrite=all --no-save >/dev/null 2>&1
    for command in "--version" "build demo.prj"; do
        if [ "$command" = "--version" ]; then
            figures=$(measure "$p" --version)
        else
            figures=$(measure "$p" build "$work/demo.prj" --yes --overwrite=all --no-save)
        fi
        printf '%-10s %-28s %7s %s\n' "$label" "$command" "$objects" "$figures"
    done
done
