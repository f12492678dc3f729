#!/bin/sh
# Upload to a server far away: `quorvel build --upload` of a 1,000-article site (1,034 pages of 3-6 KB)
# to a pyftpdlib server that sends every reply RTT after what caused it (bench's delayed server:
# tests/support/ftp-servers/ftp_server.py --reply-delay), timed against `lftp mirror -R` of the same
# site folder to the same server in the same run. Prints the times, the ratios to lftp, and the round
# trips per page the server counted for each quorvel upload (--round-trip-log).
#
#   bench/run-far-upload-bench.sh [WORK_FOLDER]        (default: /tmp/quorvel-far-bench)
#
# BENCH_RTT="0 50 150" picks the round-trip times in ms; BENCH_RUNS="q4:l4 q1:l1" the pairs timed at
# each (qN: quorvel with Connections=N, lN: lftp --parallel=N); BENCH_ARTICLES=N another size;
# BENCH_TLS=1 explicit TLS for the control and every data connection (a self-signed certificate the
# project trusts by its fingerprint, lftp without a certificate check).
# QUORVEL=/path/to/quorvel uses a ready program; otherwise a Release build is made in build-bench/.
# The server is stopped on exit.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=${1:-/tmp/quorvel-far-bench}
articles=${BENCH_ARTICLES:-1000}
rtts=${BENCH_RTT:-50}
runs=${BENCH_RUNS:-q4:l4}
tls=${BENCH_TLS:-0}
python=/usr/bin/python3

if [ -z "${QUORVEL:-}" ]; then
    cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    ninja -C "$root/build-bench" -j4 quorvel >/dev/null
    QUORVEL="$root/build-bench/src/app/quorvel"
fi
mkdir -p "$work/home" "$work/server"
work=$(cd "$work" && pwd)
corpus="$work/corpus-$articles"
if [ ! -f "$corpus/bench.prj" ]; then
    "$python" "$here/make-corpus.py" "$articles" 30 "$corpus"
fi
tls_args=""
if [ "$tls" = 1 ]; then
    [ -f "$work/cert.pem" ] || openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=127.0.0.1 \
        -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
    tls_args="--tls-cert $work/cert.pem --tls-key $work/key.pem"
    fingerprint=$(openssl x509 -in "$work/cert.pem" -noout -fingerprint -sha256 | sed 's/.*=//; s/://g')
fi

server=""
trap '[ -z "$server" ] || kill $server 2>/dev/null || true' EXIT INT TERM
start_server() { # RTT
    [ -z "$server" ] || { kill "$server"; wait "$server" 2>/dev/null || true; }
    : >"$work/server.out"
    # shellcheck disable=SC2086
    "$python" "$root/tests/support/ftp-servers/ftp_server.py" --user bench --password bench --root "$work/server" \
        --reply-delay "$1" --round-trip-log "$work/round-trips.log" $tls_args >"$work/server.out" 2>"$work/server.err" &
    server=$!
    for _ in $(seq 50); do
        grep -q READY "$work/server.out" 2>/dev/null && break
        sleep 0.1
    done
    port=$(sed -n 's/^READY //p' "$work/server.out")
    [ -n "$port" ] || { echo "FTP server did not start" >&2; cat "$work/server.err" >&2; exit 1; }
}
write_project() { # FILE SERVER_FOLDER CONNECTIONS
    { grep -v '^\[FTPSpecific\]' "$corpus/bench.prj"
      printf '[FTPSpecific]\r\nHostname=127.0.0.1\r\nPort=%s\r\nUsername=bench\r\nPassword=bench\r\nPassive=1\r\nDirectory=%s\r\nConnections=%s\r\n' "$port" "$2" "$3"
      if [ "$tls" = 1 ]; then printf 'Encryption=2\r\nTrustedCertificate=%s\r\n' "$fingerprint"; fi
      printf '\r\n'
    } >"$1"
}
export QUORVEL_HOME="$work/home"
now() { date +%s.%N; }
elapsed() { echo "$1 $2" | awk '{ printf "%.2f", $2 - $1 }'; }
"$QUORVEL" build "$corpus/bench.prj" --yes --no-save >/dev/null 2>&1
pages=$(find "$corpus/site" -type f | wc -l)

quorvel_upload() { # CONNECTIONS -> seconds
    rm -rf "$work/server/q" "$work/home/UploadRecords"; mkdir -p "$work/server/q"
    write_project "$work/bench.prj" q "$1"
    : >"$work/round-trips.log"
    s=$(now)
    "$QUORVEL" build "$work/bench.prj" --yes --no-save --upload 2>"$work/quorvel.err" >/dev/null ||
        { cat "$work/quorvel.err" >&2; exit 1; }
    e=$(now)
    [ "$(find "$work/server/q" -type f | wc -l)" -eq "$pages" ] || { echo "quorvel left pages out" >&2; exit 1; }
    elapsed "$s" "$e"
}
lftp_upload() { # PARALLEL -> seconds
    rm -rf "$work/server/l"; mkdir -p "$work/server/l"
    ssl="set ftp:ssl-allow no;"
    [ "$tls" = 1 ] && ssl="set ftp:ssl-force yes; set ftp:ssl-protect-data yes; set ssl:verify-certificate no;"
    s=$(now)
    lftp -u bench,bench -e "$ssl set ftp:passive-mode on; set net:max-retries 1; mirror -R --parallel=$1 $corpus/site /l; quit" \
        "127.0.0.1:$port" >/dev/null
    e=$(now)
    [ "$(find "$work/server/l" -type f | wc -l)" -eq "$pages" ] || { echo "lftp left pages out" >&2; exit 1; }
    elapsed "$s" "$e"
}

printf '%-6s %-5s %-12s %-10s %-10s %-7s %s\n' rtt-ms pages run quorvel-s lftp-s ratio round-trips/page
for rtt in $rtts; do
    start_server "$rtt"
    for run in $runs; do
        q=${run%%:*}; l=${run##*:}
        tq=$(quorvel_upload "${q#q}")
        trips=$(wc -l <"$work/round-trips.log")
        tl=$(lftp_upload "${l#l}")
        echo "$rtt $pages $run $tq $tl $trips" |
            awk '{ printf "%-6s %-5d %-12s %-10.2f %-10.2f %-7.2f %s\n", $1, $2, $3, $4, $5, $4 / $5, ($1 > 0) ? sprintf("%.2f", $6 / $2) : "-" }'
    done
done
