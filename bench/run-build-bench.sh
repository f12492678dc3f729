#!/bin/sh
# Build benchmark: generates corpora of 1,000, 10,000 and 100,000 articles, builds each with
# `quorvel build --yes --no-save` and prints wall time, pages per second and peak memory, beside the
# time `cp -r` takes to copy the produced site (the floor for writing that many files here).
#
#   bench/run-build-bench.sh [WORK_FOLDER]      (default: /tmp/quorvel-bench)
#
# QUORVEL=/path/to/quorvel uses a ready program; otherwise a Release build is made in build-bench/.
# BENCH_SIZES="1000:30 10000:30" picks other corpora (articles:articles per page).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=${1:-/tmp/quorvel-bench}
sizes=${BENCH_SIZES:-"1000:30 10000:30 100000:300"}
python=/usr/bin/python3

if [ -z "${QUORVEL:-}" ]; then
    cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    ninja -C "$root/build-bench" -j2 quorvel >/dev/null
    QUORVEL="$root/build-bench/src/app/quorvel"
fi
mkdir -p "$work"

# Elapsed wall time in seconds, from /usr/bin/time -v output.
elapsed() {
    sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1" |
        awk -F: '{ if (NF == 3) print $1 * 3600 + $2 * 60 + $3; else print $1 * 60 + $2 }'
}
cpu_s() {
    sed -n 's/.*\(User\|System\) time (seconds): //p' "$1" | awk '{ t += $1 } END { printf "%.2f", t }'
}
peak_mb() {
    sed -n 's/.*Maximum resident set size (kbytes): //p' "$1" | awk '{ printf "%.1f", $1 / 1024 }'
}

printf '%-9s %-8s %-7s %-9s %-7s %-9s %-9s %-9s %-8s\n' articles per-page pages build-s cpu-s pages/s peak-MB cp-r-s ratio
for size in $sizes; do
    count=${size%%:*}
    per_page=${size##*:}
    corpus="$work/corpus-$count-$per_page"
    if [ ! -f "$corpus/bench.prj" ]; then
        "$python" "$here/make-corpus.py" "$count" "$per_page" "$corpus"
    fi
    rm -rf "$corpus/site" "$corpus/site-copy"
    sync

    # The project file is read, the run writes every page, nothing is saved.
    /usr/bin/time -v "$QUORVEL" build "$corpus/bench.prj" --yes --no-save >"$work/build.out" 2>"$work/build.time" ||
        { cat "$work/build.out" "$work/build.time" >&2; exit 1; }
    build_s=$(elapsed "$work/build.time")
    cpu=$(cpu_s "$work/build.time")
    peak=$(peak_mb "$work/build.time")
    pages=$(find "$corpus/site" -type f | wc -l)
    sync

    /usr/bin/time -v cp -r "$corpus/site" "$corpus/site-copy" 2>"$work/cp.time"
    cp_s=$(elapsed "$work/cp.time")
    rm -rf "$corpus/site-copy"

    awk -v c="$count" -v p="$per_page" -v n="$pages" -v b="$build_s" -v u="$cpu" -v m="$peak" -v cp="$cp_s" 'BEGIN {
        rate = b > 0 ? n / b : 0; ratio = cp > 0 ? b / cp : 0
        printf "%-9d %-8d %-7d %-9.2f %-7.2f %-9.0f %-9s %-9.2f %-8.1f\n", c, p, n, b, u, rate, m, cp, ratio }'
done
