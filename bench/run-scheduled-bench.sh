#!/bin/sh
# Scheduled-turn benchmark: one `quorvel /auto` turn of a project with 10,000 published articles
# whose pages are all on the server already, and one new pick (itself already uploaded). The turn
# rebuilds every page, asks the server for the size of each article page, and sends the directory
# pages. Target: under 10 s in total.
#
#   bench/run-scheduled-bench.sh [WORK_FOLDER]      (default: /tmp/quorvel-sched-bench)
#
# QUORVEL=/path/to/quorvel uses a ready program; otherwise a Release build is made in build-bench/.
# BENCH_PUBLISHED=1000 picks another size. The FTP server is pyftpdlib on loopback, stopped on exit.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=${1:-/tmp/quorvel-sched-bench}
published=${BENCH_PUBLISHED:-10000}
python=/usr/bin/python3

if [ -z "${QUORVEL:-}" ]; then
    cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    ninja -C "$root/build-bench" -j2 quorvel >/dev/null
    QUORVEL="$root/build-bench/src/app/quorvel"
fi
mkdir -p "$work/home" "$work/server"
corpus="$work/corpus-$((published + 1))"
if [ ! -f "$corpus/bench.prj" ]; then
    "$python" "$here/make-corpus.py" "$((published + 1))" 30 "$corpus"
fi

"$python" "$root/tests/upload/fixtures/ftp_server.py" --user bench --password bench --root "$work/server" \
    >"$work/server.out" 2>"$work/server.err" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT INT TERM
for _ in $(seq 50); do
    grep -q READY "$work/server.out" 2>/dev/null && break
    sleep 0.1
done
port=$(sed -n 's/^READY //p' "$work/server.out")
[ -n "$port" ] || { echo "FTP server did not start" >&2; cat "$work/server.err" >&2; exit 1; }

# The project uploads to the server; the schedule list holds the published articles and one daily
# file, last picked two days ago.
project="$work/bench.prj"
{ grep -v '^\[FTPSpecific\]' "$corpus/bench.prj"
  printf '[FTPSpecific]\r\nHostname=127.0.0.1\r\nPort=%s\r\nUsername=bench\r\nPassword=bench\r\nPassive=1\r\n\r\n' "$port"
} >"$project"
write_schedule() {
    "$python" - "$project" "$corpus/articles" "$published" "$work/home/Schedule.ini" <<'PY'
import datetime, os, sys
project, articles, published, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
names = sorted(os.listdir(articles))
days = (datetime.datetime.now() - datetime.datetime(1899, 12, 30)).total_seconds() / 86400 - 2
lines = ["[%s]" % project, "NrFiles=1", "File0=" + os.path.join(articles, names[published]),
         "ScheduleType0=0", "LastUploaded0=%.10f" % days, "TotalUploaded=%d" % published]
lines += ["AlreadyUploadedTXT%d=%s" % (i, os.path.join(articles, n)) for i, n in enumerate(names[:published])]
with open(out, "w", newline="") as f:
    f.write("\r\n".join(lines) + "\r\n\r\n")
PY
}

export QUORVEL_HOME="$work/home"
rm -f "$work/home/Errors.txt"
# First turn: everything goes to the server (not the figure).
write_schedule
/usr/bin/time -f '%e' -o "$work/first.time" "$QUORVEL" /auto 2>"$work/first.err" ||
    { cat "$work/first.err" >&2; exit 1; }
# The measured turn: the same pick again, every article page already on the server.
write_schedule
/usr/bin/time -v "$QUORVEL" /auto 2>"$work/turn.time" >/dev/null || { cat "$work/turn.time" >&2; exit 1; }
turn_s=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/turn.time" |
    awk -F: '{ if (NF == 3) print $1 * 3600 + $2 * 60 + $3; else print $1 * 60 + $2 }')
peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/turn.time" | awk '{ printf "%.1f", $1 / 1024 }')
pages=$(find "$work/server" -type f | wc -l)
errors=$(wc -c <"$work/home/Errors.txt")
printf '%-10s %-12s %-12s %-9s %-8s %-12s\n' published first-turn-s turn-s peak-MB files errors-bytes
printf '%-10s %-12s %-12s %-9s %-8s %-12s\n' "$published" "$(cat "$work/first.time")" "$turn_s" "$peak" "$pages" "$errors"
