#!/bin/sh
# Scheduled-turn benchmark: one `quorvel /auto` turn of a project with 10,000 published articles
# whose pages are all on the server already, and one new pick (itself already uploaded), so nothing
# new goes up. The turn rebuilds every page, reads the remote folder once and compares sizes, and
# sends only directory pages that changed. Targets: under 0.5 s between log-in and QUIT, under 2 s
# for the whole turn.
#
#   bench/run-scheduled-bench.sh [WORK_FOLDER]      (default: /tmp/quorvel-sched-bench)
#
# QUORVEL=/path/to/quorvel uses a ready program; otherwise a Release build is made in build-bench/.
# QUORVEL_BEFORE=/path/to/older/quorvel measures an older program in the same run, for comparison.
# BENCH_PUBLISHED=1000 picks another size. The FTP servers are pyftpdlib and then vsftpd on loopback
# (vsftpd when root and unshare are there: bench/vsftpd-server.sh, nothing written outside
# WORK_FOLDER), stopped on exit.
# "ftp-s" is the time from the log-in reply (230) to QUIT, taken from `--verbose` (n/a for a program
# without it). A turn that keeps its one session through the rebuild counts the rebuild in it; an
# older program that logged in again after the rebuild counts only that last session.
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

"$python" "$root/tests/support/ftp-servers/ftp_server.py" --user bench --password bench --root "$work/server" \
    >"$work/server.out" 2>"$work/server.err" &
server=$!
vs_pid=""
trap 'kill $server $vs_pid 2>/dev/null || true' EXIT INT TERM
for _ in $(seq 50); do
    grep -q READY "$work/server.out" 2>/dev/null && break
    sleep 0.1
done
port=$(sed -n 's/^READY //p' "$work/server.out")
[ -n "$port" ] || { echo "FTP server did not start" >&2; cat "$work/server.err" >&2; exit 1; }

# The project uploads to the server; the schedule list holds the published articles and one daily
# file, last picked two days ago.
project="$work/bench.prj"
# write_project PORT USER PASSWORD
write_project() {
    { grep -v '^\[FTPSpecific\]' "$corpus/bench.prj"
      printf '[FTPSpecific]\r\nHostname=127.0.0.1\r\nPort=%s\r\nUsername=%s\r\nPassword=%s\r\nPassive=1\r\n\r\n' "$1" "$2" "$3"
    } >"$project"
}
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

# Stamps each line of standard input with the time it arrived (written to the file $1); prints the
# seconds from the last log-in reply (230) to QUIT.
ftp_window() {
    "$python" -c '
import sys, time
start = end = None
log = open(sys.argv[1], "w")
while True:
    line = sys.stdin.readline()
    if not line:
        break
    now = time.monotonic()
    log.write("%.4f %s" % (now, line))
    if line.startswith("< 230"):
        start = now  # the last one: a session lost during the rebuild is opened again
    if line.startswith("> QUIT"):
        end = now
print("%.3f" % (end - start) if start is not None and end is not None else "n/a")
' "$1"
}

# measure PROGRAM LABEL SERVER_NAME SERVER_ROOT: a first turn that uploads everything (not the
# figure), then the measured turn.
measure() {
    program=$1 label=$2 server_name=$3 server_root=$4
    find "$server_root" -mindepth 1 -delete
    rm -rf "$work/home/UploadRecords" "$work/home/Errors.txt"
    write_schedule
    /usr/bin/time -f '%e' -o "$work/first.time" "$program" /auto 2>"$work/first.err" ||
        { cat "$work/first.err" >&2; exit 1; }
    write_schedule
    # The conversation is stamped as it arrives (a pipe, not a file read afterwards).
    { /usr/bin/time -f '%e %M %U %S' -o "$work/turn.time" "$program" /auto --verbose 2>&1 >/dev/null ||
        echo "turn failed" >&2; } | ftp_window "$work/turn-$label-$server_name.log" >"$work/ftp.s"
    ftp_s=$(cat "$work/ftp.s")
    set -- $(cat "$work/turn.time")
    pages=$(find "$server_root" -type f | wc -l)
    errors=$(wc -c <"$work/home/Errors.txt")
    printf '%-9s %-8s %-10s %-12s %-8s %-8s %-8s %-9s %-8s %-12s\n' "$server_name" "$label" "$published" \
        "$(cat "$work/first.time")" "$1" "$(echo "$3 $4" | awk '{ printf "%.2f", $1 + $2 }')" "$ftp_s" \
        "$(echo "$2" | awk '{ printf "%.1f", $1 / 1024 }')" "$pages" "$errors"
}

printf '%-9s %-8s %-10s %-12s %-8s %-8s %-8s %-9s %-8s %-12s\n' server program published first-turn-s turn-s cpu-s \
    ftp-s peak-MB files errors-bytes
write_project "$port" bench bench
if [ -n "${QUORVEL_BEFORE:-}" ]; then
    measure "$QUORVEL_BEFORE" before pyftpdlib "$work/server"
fi
measure "$QUORVEL" now pyftpdlib "$work/server"

. "$here/vsftpd-server.sh"
start_vsftpd "$work/vsftpd-root" "$work/vsftpd" || exit 0
write_project "$vs_port" "$vs_user" "$vs_password"
if [ -n "${QUORVEL_BEFORE:-}" ]; then
    measure "$QUORVEL_BEFORE" before vsftpd "$work/vsftpd-root"
fi
measure "$QUORVEL" now vsftpd "$work/vsftpd-root"
