#!/bin/sh
# Second-upload benchmark: `quorvel build --upload --changed-only` of a 1,000-article project whose
# pages are all on the server unchanged, timed against a second `lftp mirror -R --only-newer` of the
# same site folder to the same server, in the same run. The quorvel figure includes rebuilding the
# 1,034 pages; the FTP part is one listing and no transfer. Prints the best of BENCH_ROUNDS rounds.
#
#   bench/run-changed-only-bench.sh [WORK_FOLDER]      (default: /tmp/quorvel-changed-bench)
#
# QUORVEL=/path/to/quorvel uses a ready program; otherwise a Release build is made in build-bench/.
# QUORVEL_BASELINE=/path/to/other/quorvel also times that program in the same rounds (a "before"
# figure beside the "after" one on an equally busy machine). It has a project file and a server
# folder of its own: the article page record and the upload record are kept per project, and a
# program takes the other's article page record for a foreign one and makes every page in full.
# BENCH_ARTICLES=N picks another size. The FTP server is pyftpdlib on loopback, stopped on exit.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=${1:-/tmp/quorvel-changed-bench}
articles=${BENCH_ARTICLES:-1000}
rounds=${BENCH_ROUNDS:-3}
python=/usr/bin/python3

if [ -z "${QUORVEL:-}" ]; then
    cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    ninja -C "$root/build-bench" -j2 quorvel >/dev/null
    QUORVEL="$root/build-bench/src/app/quorvel"
fi
mkdir -p "$work/home" "$work/server/q" "$work/server/l" "$work/server/b"
work=$(cd "$work" && pwd)
corpus="$work/corpus-$articles"
if [ ! -f "$corpus/bench.prj" ]; then
    "$python" "$here/make-corpus.py" "$articles" 30 "$corpus"
fi

"$python" "$root/tests/support/ftp-servers/ftp_server.py" --user bench --password bench --root "$work/server" \
    >"$work/server.out" 2>"$work/server.err" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT INT TERM
for _ in $(seq 50); do
    grep -q READY "$work/server.out" 2>/dev/null && break
    sleep 0.1
done
port=$(sed -n 's/^READY //p' "$work/server.out")
[ -n "$port" ] || { echo "FTP server did not start" >&2; cat "$work/server.err" >&2; exit 1; }

# write_project FILE SERVER_FOLDER
write_project() {
    { grep -v '^\[FTPSpecific\]' "$corpus/bench.prj"
      printf '[FTPSpecific]\r\nHostname=127.0.0.1\r\nPort=%s\r\nUsername=bench\r\nPassword=bench\r\nPassive=1\r\nDirectory=%s\r\n\r\n' "$port" "$2"
    } >"$1"
}
project="$work/bench.prj"
baseline_project="$work/bench-baseline.prj"
write_project "$project" q
write_project "$baseline_project" b
export QUORVEL_HOME="$work/home"
now() { date +%s.%N; }
elapsed() { echo "$1 $2" | awk '{ printf "%.3f", $2 - $1 }'; }
# quorvel_upload [PROGRAM PROJECT]
quorvel_upload() { "${1:-$QUORVEL}" build "${2:-$project}" --yes --no-save --upload --changed-only 2>"$work/quorvel.err" >/dev/null ||
    { cat "$work/quorvel.err" >&2; exit 1; }; }
sent_nothing() { grep -q "Uploaded 0 file(s)" "$work/quorvel.err" || { echo "$1 sent pages again:" >&2; cat "$work/quorvel.err" >&2; exit 1; }; }
quorvel_build() { "$QUORVEL" build "$project" --yes --no-save >/dev/null 2>&1; }
lftp_mirror() { lftp -u bench,bench -e "set ftp:passive-mode on; set net:max-retries 1; mirror -R --only-newer --parallel=1 $corpus/site /l; quit" \
    "127.0.0.1:$port" >/dev/null; }

# First uploads (not measured): everything goes.
quorvel_upload
[ -z "${QUORVEL_BASELINE:-}" ] || quorvel_upload "$QUORVEL_BASELINE" "$baseline_project"
lftp_mirror
[ "$(find "$work/server/q" -type f | wc -l)" -eq "$(find "$work/server/l" -type f | wc -l)" ] ||
    { echo "the two uploads differ" >&2; exit 1; }

best_q=999 best_l=999 best_b=999 best_base=999
i=0
while [ $i -lt "$rounds" ]; do
    s=$(now); quorvel_upload; e=$(now); q=$(elapsed "$s" "$e")
    sent_nothing quorvel
    if [ -n "${QUORVEL_BASELINE:-}" ]; then
        s=$(now); quorvel_upload "$QUORVEL_BASELINE" "$baseline_project"; e=$(now); base=$(elapsed "$s" "$e")
        sent_nothing baseline
        best_base=$(echo "$best_base $base" | awk '{print ($2 < $1) ? $2 : $1}')
    fi
    s=$(now); lftp_mirror; e=$(now); l=$(elapsed "$s" "$e")
    s=$(now); quorvel_build; e=$(now); b=$(elapsed "$s" "$e")
    best_q=$(echo "$best_q $q" | awk '{print ($2 < $1) ? $2 : $1}')
    best_l=$(echo "$best_l $l" | awk '{print ($2 < $1) ? $2 : $1}')
    best_b=$(echo "$best_b $b" | awk '{print ($2 < $1) ? $2 : $1}')
    i=$((i + 1))
done
pages=$(find "$corpus/site" -type f | wc -l)
printf '%-8s %-6s %-16s %-14s %-10s %s\n' server pages quorvel-second-s build-only-s lftp-s ratio
echo "pyftpdlib $pages $best_q $best_b $best_l" |
    awk '{ printf "%-8s %-6d %-16.3f %-14.3f %-10.3f %.2f\n", $1, $2, $3, $4, $5, $3 / $5 }'
if [ -n "${QUORVEL_BASELINE:-}" ]; then
    echo "baseline $pages $best_base $best_l" |
        awk '{ printf "%-8s %-6d %-16.3f %-14s %-10.3f %.2f\n", $1, $2, $3, "-", $4, $3 / $4 }'
fi
