#!/bin/sh
# Encrypted upload benchmark: 1,000 pages of about 5 KB to vsftpd over TLS on loopback (explicit
# AUTH TLS, every data connection encrypted and resuming the control connection's TLS session, as
# vsftpd insists), over one connection, timed against
#   lftp -e "set ftp:ssl-force true; set ssl:verify-certificate no; mirror -R --parallel=1 ..."
# to the same server in the same run. Prints files per second for both and the ratio quorvel/lftp
# (time; at most 1.0 is the target).
#
#   bench/run-tls-upload-bench.sh [WORK_FOLDER]        (default: /tmp/quorvel-tls-upload-bench)
#
# BENCH_FILES=N changes the number of pages, BENCH_ROUNDS=N the rounds (best round counts). Needs root
# and unshare for vsftpd (bench/vsftpd-server.sh: one virtual user, its log-in service mounted over
# /etc/pam.d in a private mount namespace, nothing written outside WORK_FOLDER; the uploaded files
# belong to the existing account "daemon"). The certificate is self-signed, made here with openssl;
# quorvel trusts it by its fingerprint. Every server started here is stopped on exit.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=${1:-/tmp/quorvel-tls-upload-bench}
files=${BENCH_FILES:-1000}
rounds=${BENCH_ROUNDS:-3}
python=/usr/bin/python3

if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/vsftpd ]; then
    echo "needs root and vsftpd" >&2
    exit 1
fi

mkdir -p "$work"
work=$(cd "$work" && pwd)
pids=""
cleanup() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT INT TERM

# The uploader, linked to the project's FTP client (as bench/run-upload-bench.sh builds it).
build="$work/build"
mkdir -p "$work/wrapper"
cat >"$work/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(QuorvelUploadBench CXX)
add_subdirectory("$root" quorvel)
add_executable(ftp_upload_bench "$root/bench/ftp_upload_bench.cpp")
target_link_libraries(ftp_upload_bench PRIVATE quorvel_publish)
CMAKE
cmake -S "$work/wrapper" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build" -j2 ftp_upload_bench >/dev/null
bench="$build/ftp_upload_bench"

pages="$work/pages"
if [ "$(find "$pages" -type f 2>/dev/null | wc -l)" -ne "$files" ]; then
    rm -rf "$pages"
    mkdir -p "$pages"
    "$python" - "$pages" "$files" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
words = "article page site garden dog training tips travel recipe home".split()
for i in range(count):
    body, size = [], 0
    while size < 5000:
        line = "<p>" + " ".join(rng.choice(words) for _ in range(12)) + "</p>\r\n"
        body.append(line)
        size += len(line)
    with open(os.path.join(folder, "article-%04d.html" % i), "w") as f:
        f.write("".join(body)[:5000 + rng.randint(-300, 300)])
PY
fi

# A self-signed certificate for 127.0.0.1 and its fingerprint.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/server.key" -out "$work/server.crt" -days 2 \
    -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" 2>/dev/null
fingerprint=$(openssl x509 -in "$work/server.crt" -noout -fingerprint -sha256 | sed 's/.*=//')

free_port() {
    "$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
now() { date +%s.%N; }

srv_root="$work/vsftpd-root"
. "$here/vsftpd-server.sh"
start_vsftpd "$srv_root" "$work/vsftpd" "ssl_enable=YES
rsa_cert_file=$work/server.crt
rsa_private_key_file=$work/server.key
ssl_ciphers=HIGH
force_local_logins_ssl=YES
force_local_data_ssl=YES" || exit 1
pids="$pids $vs_pid"
user=$vs_user password=$vs_password port=$vs_port

# One round: "quorvel_seconds lftp_seconds".
time_round() {
    find "$srv_root" -mindepth 1 -delete
    out=$(FTP_BENCH_PASSWORD="$password" "$bench" 127.0.0.1 "$port" "$user" - "$pages" "--tls=$fingerprint")
    q=$(echo "$out" | awk '{print $4}')
    n=$(find "$srv_root" -type f | wc -l)
    [ "$n" -eq "$files" ] || { echo "quorvel uploaded $n of $files files" >&2; exit 1; }
    find "$srv_root" -mindepth 1 -delete
    start=$(now)
    lftp -u "$user,$password" -e "set ftp:passive-mode on; set net:max-retries 1; set ftp:ssl-force true; \
set ftp:ssl-protect-data true; set ssl:verify-certificate no; mirror -R --parallel=1 $pages /; quit" \
        "127.0.0.1:$port" >/dev/null
    end=$(now)
    n=$(find "$srv_root" -type f | wc -l)
    [ "$n" -eq "$files" ] || { echo "lftp uploaded $n of $files files" >&2; exit 1; }
    echo "$q $(echo "$start $end" | awk '{printf "%.3f", $2 - $1}')"
}

best_q=999999 best_l=999999
i=0
while [ $i -lt "$rounds" ]; do
    set -- $(time_round)
    echo "round $((i + 1)): quorvel $1 s, lftp $2 s" >&2
    best_q=$(echo "$best_q $1" | awk '{print ($2 < $1) ? $2 : $1}')
    best_l=$(echo "$best_l $2" | awk '{print ($2 < $1) ? $2 : $1}')
    i=$((i + 1))
done
printf '%-14s %-6s %-10s %-12s %-10s %-12s %s\n' server files quorvel-s quorvel-f/s lftp-s lftp-f/s ratio
echo "vsftpd-tls $files $best_q $best_l" | awk '{
    printf "%-14s %-6d %-10.3f %-12.0f %-10.3f %-12.0f %.2f\n", $1, $2, $3, $2 / $3, $4, $2 / $4, $3 / $4 }'
