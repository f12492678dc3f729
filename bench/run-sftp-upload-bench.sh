#!/bin/sh
# SFTP upload benchmark: 1,000 pages of about 5 KB to OpenSSH's sshd on loopback over one session, timed
# against `lftp -e "mirror -R --parallel=1"` over sftp:// and OpenSSH's `sftp -b` putting the same
# files, in the same run; then on several sessions against `lftp --parallel` with as many. Each round
# empties the server's folder before each upload. Prints the best round of each and the program's ratio
# to the faster of the others (below 1.0 = faster).
#
#   bench/run-sftp-upload-bench.sh [WORK_FOLDER]        (default: /tmp/quorvel-sftp-bench)
#
# BENCH_FILES=N changes the number of pages, BENCH_ROUNDS=N the rounds (best round counts),
# BENCH_SESSIONS=N the sessions of the second row (4).
# sshd needs root and unshare: it runs in a private mount namespace with its own /run, with host and
# user keys made in WORK_FOLDER and ForceCommand internal-sftp; nothing is written outside WORK_FOLDER.
# The server started here is stopped on exit.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=${1:-/tmp/quorvel-sftp-bench}
files=${BENCH_FILES:-1000}
rounds=${BENCH_ROUNDS:-3}
sessions=${BENCH_SESSIONS:-4}
python=/usr/bin/python3

mkdir -p "$work"
work=$(cd "$work" && pwd)
pid=""
cleanup() { [ -z "$pid" ] || kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT INT TERM

mkdir -p "$work/wrapper"
cat >"$work/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(QuorvelSftpBench CXX)
add_subdirectory("$root" quorvel)
add_executable(sftp_upload_bench "$root/bench/sftp_upload_bench.cpp")
target_link_libraries(sftp_upload_bench PRIVATE quorvel_publish)
CMAKE
cmake -S "$work/wrapper" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
ninja -C "$work/build" -j4 sftp_upload_bench >/dev/null
bench="$work/build/sftp_upload_bench"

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
    body, size = [], 0
    while size < 5000:
        line = "<p>" + " ".join(rng.choice(words) for _ in range(12)) + "</p>\r\n"
        body.append(line)
        size += len(line)
    with open(os.path.join(folder, "article-%04d.html" % i), "w") as f:
        f.write("".join(body)[:5000 + rng.randint(-300, 300)])
PY
fi

# sshd with keys of its own, for the user running this.
keys="$work/keys"
mkdir -p "$keys"
[ -f "$keys/host" ] || ssh-keygen -q -t ed25519 -N "" -f "$keys/host"
[ -f "$keys/user" ] || ssh-keygen -q -t ed25519 -N "" -f "$keys/user"
cp "$keys/user.pub" "$keys/authorized_keys"
port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $keys/host
PidFile $work/sshd.pid
AuthorizedKeysFile $keys/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
Subsystem sftp internal-sftp
ForceCommand internal-sftp
CONF
setsid unshare --mount sh -c 'mount -n -t tmpfs -o mode=755 tmpfs /run && mkdir -m 755 /run/sshd && exec /usr/sbin/sshd -D -e -f "$1"' \
    sh "$work/sshd_config" >"$work/sshd.out" 2>&1 &
pid=$!
for _ in $(seq 100); do
    grep -q "Server listening" "$work/sshd.out" 2>/dev/null && break
    sleep 0.05
done
grep -q "Server listening" "$work/sshd.out" || { cat "$work/sshd.out" >&2; exit 1; }
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$keys/host.pub")" >"$work/known_hosts"
user=$(id -un)
remote="$work/server"
mkdir -p "$remote"
ssh_options="-o UserKnownHostsFile=$work/known_hosts -o StrictHostKeyChecking=yes -o IdentitiesOnly=yes -o BatchMode=yes"

now() { date +%s.%N; }
check() { # WHO
    n=$(find "$remote" -type f | wc -l)
    [ "$n" -eq "$files" ] || { echo "$1 uploaded $n of $files files" >&2; exit 1; }
}

{
    echo "cd $remote"
    for f in "$pages"/*; do echo "put $f"; done
} >"$work/batch"

upload_quorvel() { # SESSIONS -> seconds
    find "$remote" -mindepth 1 -delete
    SSH_AUTH_SOCK= "$bench" 127.0.0.1 "$port" "$user" "$keys/user" "$work/known_hosts" "$remote" "$pages" "$1" |
        awk '{print $4}'
    check "quorvel ($1 sessions)"
}
upload_lftp() { # PARALLEL -> seconds
    find "$remote" -mindepth 1 -delete
    start=$(now)
    lftp -e "set sftp:connect-program 'ssh -a -x -i $keys/user $ssh_options'; set net:max-retries 1; mirror -R --parallel=$1 $pages $remote; quit" \
        "sftp://$user:@127.0.0.1:$port" >/dev/null
    end=$(now)
    echo "$start $end" | awk '{printf "%.3f\n", $2 - $1}'
    check "lftp --parallel=$1"
}

time_round() { # -> "quorvel lftp sftp quorvel-N lftp-N"
    q=$(upload_quorvel 1)
    l=$(upload_lftp 1)
    find "$remote" -mindepth 1 -delete
    start=$(now)
    sftp -q -b "$work/batch" -i "$keys/user" -P "$port" $ssh_options "$user@127.0.0.1" >/dev/null
    end=$(now)
    s=$(echo "$start $end" | awk '{printf "%.3f", $2 - $1}')
    check "sftp -b"
    qn=$(upload_quorvel "$sessions")
    ln=$(upload_lftp "$sessions")
    echo "$q $l $s $qn $ln"
}

best="999999 999999 999999 999999 999999"
i=0
while [ $i -lt "$rounds" ]; do
    best=$(echo "$best $(time_round)" | awk '{ for (k = 1; k <= 5; k++) printf "%s ", ($(k + 5) < $k) ? $(k + 5) : $k }')
    i=$((i + 1))
done
printf '%-6s %-9s %-10s %-8s %-10s %s\n' files sessions quorvel-s lftp-s sftp-b-s quorvel/faster
echo "$files $best" | awk '{ f = ($3 < $4) ? $3 : $4; printf "%-6d %-9d %-10.3f %-8.3f %-10.3f %.2f\n", $1, 1, $2, $3, $4, $2 / f }'
echo "$files $sessions $best" | awk '{ printf "%-6d %-9d %-10.3f %-8.3f %-10s %.2f\n", $1, $2, $6, $7, "-", $6 / $7 }'
