#!/bin/sh
# Upload benchmark: 1,000 pages of about 5 KB to pyftpdlib and to vsftpd on loopback, over one
# connection, timed against `lftp -e "mirror -R --parallel=1"` to the same server in the same run.
# Each round times three uploads into the emptied server: "direct" (PASV, STOR per page, no safety),
# "safe" (what the program does: a temporary name, SIZE, then RNFR and RNTO) and lftp. Prints the best
# round of each and the ratios to lftp (time; below 1.0 = faster than lftp).
#
#   bench/run-upload-bench.sh [WORK_FOLDER]        (default: /tmp/quorvel-upload-bench)
#
# BENCH_FILES=N changes the number of pages, BENCH_ROUNDS=N the rounds (best round counts).
# QUORVEL_BEFORE_SOURCE=/path/to/an/older/checkout also times that checkout's safe upload ("before"),
# with the uploader of that checkout's bench/.
# vsftpd needs root and unshare (bench/vsftpd-server.sh: nothing is written outside WORK_FOLDER);
# without them only pyftpdlib is measured. Every server started here is stopped on exit.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=${1:-/tmp/quorvel-upload-bench}
files=${BENCH_FILES:-1000}
rounds=${BENCH_ROUNDS:-3}
python=/usr/bin/python3
user=benchuser
password=bench-secret

mkdir -p "$work"
work=$(cd "$work" && pwd)
pids=""
cleanup() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT INT TERM

# The uploader: a small program linked to the project's FTP client, built in a wrapper project. Each
# checkout is built with its own uploader and library: the client's interface and the library that
# holds the safe store (quorvel_upload in older checkouts, quorvel_publish now) differ between them.
build_uploader() { # SOURCE_ROOT BUILD_FOLDER
    library=quorvel_publish
    [ -d "$1/src/publish" ] || library=quorvel_upload
    mkdir -p "$2/wrapper"
    cat >"$2/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(QuorvelUploadBench CXX)
add_subdirectory("$1" quorvel)
add_executable(ftp_upload_bench "$1/bench/ftp_upload_bench.cpp")
target_link_libraries(ftp_upload_bench PRIVATE $library)
CMAKE
    cmake -S "$2/wrapper" -B "$2/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    ninja -C "$2/build" -j2 ftp_upload_bench >/dev/null
}
build_uploader "$root" "$work"
bench="$work/build/ftp_upload_bench"
before=""
if [ -n "${QUORVEL_BEFORE_SOURCE:-}" ]; then
    build_uploader "$(cd "$QUORVEL_BEFORE_SOURCE" && pwd)" "$work/before"
    before="$work/before/build/ftp_upload_bench"
fi

pages="$work/pages"
if [ "$(find "$pages" -type f 2>/dev/null | wc -l)" -ne "$files" ]; then
    rm -rf "$pages"
    "$python" - "$pages" "$files" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
rng = random.Random(7)
words = "article page site garden dog training tips travel recipe home".split()
for i in range(count):
    body = []
    size = 0
    while size < 5000:
        line = "<p>" + " ".join(rng.choice(words) for _ in range(12)) + "</p>\r\n"
        body.append(line)
        size += len(line)
    with open(os.path.join(folder, "article-%04d.html" % i), "w") as f:
        f.write("".join(body)[:5000 + rng.randint(-300, 300)])
PY
fi

now() { date +%s.%N; }

# upload_with PROGRAM SERVER_ROOT PORT USER PASSWORD [--safe] -> seconds
upload_with() {
    find "$2" -mindepth 1 -delete
    out=$(FTP_BENCH_PASSWORD="$5" "$1" 127.0.0.1 "$3" "$4" - "$pages" ${6:-})
    n=$(find "$2" -type f | wc -l)
    [ "$n" -eq "$files" ] || { echo "quorvel uploaded $n of $files files" >&2; exit 1; }
    echo "$out" | awk '{print $4}'
}

# time_round SERVER_ROOT PORT USER PASSWORD -> "direct safe before lftp" (before: 0 when not measured)
time_round() {
    srv_root=$1 port=$2 u=$3 p=$4
    d=$(upload_with "$bench" "$srv_root" "$port" "$u" "$p")
    s=$(upload_with "$bench" "$srv_root" "$port" "$u" "$p" --safe)
    b=0
    [ -z "$before" ] || b=$(upload_with "$before" "$srv_root" "$port" "$u" "$p" --safe)
    find "$srv_root" -mindepth 1 -delete
    start=$(now)
    lftp -u "$u,$p" -e "set ftp:passive-mode on; set net:max-retries 1; mirror -R --parallel=1 $pages /; quit" \
        "127.0.0.1:$port" >/dev/null
    end=$(now)
    n=$(find "$srv_root" -type f | wc -l)
    [ "$n" -eq "$files" ] || { echo "lftp uploaded $n of $files files" >&2; exit 1; }
    echo "$d $s $b $(echo "$start $end" | awk '{printf "%.3f", $2 - $1}')"
}

report() {
    server=$1 srv_root=$2 port=$3 u=$4 p=$5
    best="999999 999999 999999 999999"
    i=0
    while [ $i -lt "$rounds" ]; do
        best=$(echo "$best $(time_round "$srv_root" "$port" "$u" "$p")" |
            awk '{ for (k = 1; k <= 4; k++) printf "%s ", ($(k + 4) < $k) ? $(k + 4) : $k }')
        i=$((i + 1))
    done
    echo "$server $files $best" | awk '{
        b = ($5 > 0) ? sprintf("%.3f", $5) : "-"; br = ($5 > 0) ? sprintf("%.2f", $5 / $6) : "-"
        printf "%-10s %-6d %-9.3f %-9.3f %-9s %-9.3f %-12.2f %-10.2f %s\n", $1, $2, $3, $4, b, $6, $4 / $6, $3 / $6, br }'
}

printf '%-10s %-6s %-9s %-9s %-9s %-9s %-12s %-10s %s\n' server files direct-s safe-s before-s lftp-s safe/lftp direct/lftp before/lftp

# pyftpdlib
py_root="$work/pyftpdlib-root"
mkdir -p "$py_root"
"$python" "$root/tests/support/ftp-servers/ftp_server.py" --user "$user" --password "$password" --root "$py_root" \
    >"$work/pyftpdlib.out" 2>&1 &
pids="$pids $!"
for _ in $(seq 50); do
    grep -q READY "$work/pyftpdlib.out" 2>/dev/null && break
    sleep 0.1
done
py_port=$(awk '/READY/ {print $2}' "$work/pyftpdlib.out")
report pyftpdlib "$py_root" "$py_port" "$user" "$password"

# vsftpd
. "$here/vsftpd-server.sh"
start_vsftpd "$work/vsftpd-root" "$work/vsftpd" || exit 0
pids="$pids $vs_pid"
report vsftpd "$work/vsftpd-root" "$vs_port" "$vs_user" "$vs_password"
