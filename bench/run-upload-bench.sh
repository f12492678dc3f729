#!/bin/sh
# Upload benchmark: 1,000 pages of about 5 KB to pyftpdlib and to vsftpd on loopback, over one
# connection, timed against `lftp -e "mirror -R --parallel=1"` to the same server in the same run.
# Prints files per second for both and the ratio quorvel/lftp (time; below 1.0 = faster than lftp).
#
#   bench/run-upload-bench.sh [WORK_FOLDER]        (default: /tmp/quorvel-upload-bench)
#
# BENCH_FILES=N changes the number of pages, BENCH_ROUNDS=N the rounds (best round counts).
# vsftpd needs root (bench/vsftpd-login.sh: its log-in service and user list stay in the work folder,
# no account is made); without root only pyftpdlib is measured. Every server started here is stopped on exit.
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

# The uploader: a small program linked to the project's FTP client, built in a wrapper project.
build="$work/build"
mkdir -p "$work/wrapper"
cat >"$work/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(QuorvelUploadBench CXX)
add_subdirectory("$root" quorvel)
add_executable(ftp_upload_bench "$root/bench/ftp_upload_bench.cpp")
target_link_libraries(ftp_upload_bench PRIVATE quorvel_upload)
CMAKE
cmake -S "$work/wrapper" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build" -j2 ftp_upload_bench >/dev/null
bench="$build/ftp_upload_bench"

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

free_port() {
    "$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
now() { date +%s.%N; }

# time_round SERVER_ROOT PORT USER PASSWORD -> "quorvel_seconds lftp_seconds"
time_round() {
    srv_root=$1 port=$2 u=$3 p=$4
    find "$srv_root" -mindepth 1 -delete
    out=$(FTP_BENCH_PASSWORD="$p" "$bench" 127.0.0.1 "$port" "$u" - "$pages")
    q=$(echo "$out" | awk '{print $4}')
    n=$(find "$srv_root" -type f | wc -l)
    [ "$n" -eq "$files" ] || { echo "quorvel uploaded $n of $files files" >&2; exit 1; }
    find "$srv_root" -mindepth 1 -delete
    start=$(now)
    lftp -u "$u,$p" -e "set ftp:passive-mode on; set net:max-retries 1; mirror -R --parallel=1 $pages /; quit" \
        "127.0.0.1:$port" >/dev/null
    end=$(now)
    n=$(find "$srv_root" -type f | wc -l)
    [ "$n" -eq "$files" ] || { echo "lftp uploaded $n of $files files" >&2; exit 1; }
    echo "$q $(echo "$start $end" | awk '{printf "%.3f", $2 - $1}')"
}

report() {
    server=$1 srv_root=$2 port=$3 u=$4 p=$5
    best_q=999999 best_l=999999
    i=0
    while [ $i -lt "$rounds" ]; do
        set -- $(time_round "$srv_root" "$port" "$u" "$p")
        best_q=$(echo "$best_q $1" | awk '{print ($2 < $1) ? $2 : $1}')
        best_l=$(echo "$best_l $2" | awk '{print ($2 < $1) ? $2 : $1}')
        i=$((i + 1))
    done
    echo "$server $files $best_q $best_l" | awk '{
        printf "%-10s %-6d %-10.3f %-12.0f %-10.3f %-12.0f %.2f\n", $1, $2, $3, $2 / $3, $4, $2 / $4, $3 / $4 }'
}

printf '%-10s %-6s %-10s %-12s %-10s %-12s %s\n' server files quorvel-s quorvel-f/s lftp-s lftp-f/s ratio

# pyftpdlib
py_root="$work/pyftpdlib-root"
mkdir -p "$py_root"
"$python" "$root/tests/upload/fixtures/ftp_server.py" --user "$user" --password "$password" --root "$py_root" \
    >"$work/pyftpdlib.out" 2>&1 &
pids="$pids $!"
for _ in $(seq 50); do
    grep -q READY "$work/pyftpdlib.out" 2>/dev/null && break
    sleep 0.1
done
py_port=$(awk '/READY/ {print $2}' "$work/pyftpdlib.out")
report pyftpdlib "$py_root" "$py_port" "$user" "$password"

# vsftpd
if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/vsftpd ]; then
    echo "vsftpd: skipped (needs root and vsftpd)"
    exit 0
fi
. "$here/vsftpd-login.sh"
vs_user=$user
vs_password=$password
vsftpd_login "$work" "$vs_user" "$vs_password"
vs_root="$work/vsftpd-root"
mkdir -p "$vs_root"
chown daemon:daemon "$vs_root"
chmod o+x "$work"
vs_port=$(free_port)
pasv=$(free_port)
cat >"$work/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$vs_port
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
local_root=$vs_root
chroot_local_user=YES
allow_writeable_chroot=YES
secure_chroot_dir=$work/empty
pasv_enable=YES
pasv_min_port=$pasv
pasv_max_port=$((pasv + 50))
port_enable=YES
connect_from_port_20=NO
seccomp_sandbox=NO
isolate_network=NO
pam_service_name=quorvel-bench
userlist_enable=NO
guest_enable=YES
guest_username=daemon
virtual_use_local_privs=YES
CONF
vsftpd_start "$work" "$work/vsftpd.conf"
pids="$pids $!"
sleep 0.5
report vsftpd "$vs_root" "$vs_port" "$vs_user" "$vs_password"
