#!/usr/bin/env bash
# Site build side by side, in one run of interleaved rounds on the same corpus:
#   floor      bench/site/floor.c: reads every article file and writes files of the same names and
#              sizes as our site (open, write, close each), nothing else
#   cp         cp -r of our finished site
#   quorvel    quorvel build into an empty folder
#   rebuild    quorvel build again over its own unchanged site (--overwrite=all): the path of a
#              scheduled turn's rebuild, where every page already holds its bytes
#   before     the same two with QUORVEL_BEFORE, an older program, when given
#   one-thread the same two with QUORVEL_BUILD_THREADS=1 (no article read ahead), when BENCH_ONE_THREAD=1
#   hugo       Debian's hugo building the same pages from Markdown (bench/site/hugo-site)
# Prints medians of the wall times and of the CPU times (user + sys), the peak memory of each and the
# ratios of both. Only the ratios of one run mean anything on a shared machine.
#
#   bench/run-side-by-side.sh [N] [ROUNDS]          (default 10000 articles, 5 rounds)
#   QUORVEL=path QUORVEL_BEFORE=path BENCH_WORK=folder BENCH_HUGO=0|1 BENCH_ONE_THREAD=0|1 \
#       bench/run-side-by-side.sh ...
#
# Without QUORVEL a Release build is made in build-bench/. Hugo runs by default up to 20,000 articles
# (it needs about 60 KB of memory per article); BENCH_HUGO=1 forces it, 0 leaves it out. The corpus is
# made once per N (bench/site/gen_corpus.py) and kept in BENCH_WORK (default ${TMPDIR:-/tmp}/quorvel-side).
set -euo pipefail
N=${1:-10000}
R=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
S=$here/site
W=${BENCH_WORK:-${TMPDIR:-/tmp}/quorvel-side}
mkdir -p "$W"

if [ -z "${QUORVEL:-}" ]; then
    cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    ninja -C "$root/build-bench" -j2 quorvel >/dev/null
    QUORVEL="$root/build-bench/src/app/quorvel"
fi
hugo_wanted=${BENCH_HUGO:-$([ "$N" -le 20000 ] && echo 1 || echo 0)}
if [ "$hugo_wanted" = 1 ] && ! command -v hugo >/dev/null; then
    echo "hugo is not installed (apt-get install hugo); measuring without it" >&2
    hugo_wanted=0
fi

corpus=$W/c$N
[ -d "$corpus/txt" ] || /usr/bin/python3 "$S/gen_corpus.py" "$N" "$corpus" >/dev/null
gcc -O2 -o "$W/floor" "$S/floor.c"
project=$W/p$N.prj
{
    echo "[ProjectSpecific]"
    echo "HTMLTemplate=$S/templates/article-template.html"
    echo "ArticleTemplate=$S/templates/directory-template.html"
    echo "TargetDirectory=$W/out"
    echo "FileExtension=.html"
    echo "NrArticles=30"
    echo "StartIndex=1"
    echo
    echo "[Files]"
    i=0
    for f in "$corpus"/txt/*.txt; do
        echo "$f=$i"
        i=$((i + 1))
    done
    echo
} | sed 's/$/\r/' >"$project"
export QUORVEL_HOME=$W QT_QPA_PLATFORM=offscreen

# quorvel_into PROGRAM FOLDER: one build of the project into FOLDER (the project names $W/out).
quorvel_into() {
    sed "s|^TargetDirectory=.*|TargetDirectory=$2\r|" "$project" >"$W/run.prj"
    "$1" build "$W/run.prj" --yes --no-save --overwrite=all </dev/null >/dev/null 2>&1
}
export -f quorvel_into
export W project

rm -rf "$W/out-q"
quorvel_into "$QUORVEL" "$W/out-q"
(cd "$W/out-q" && find . -type f -printf '%s %P\n' | LC_ALL=C sort -k2) >"$W/manifest-$N.txt"
if [ -n "${QUORVEL_BEFORE:-}" ]; then
    rm -rf "$W/out-b"
    quorvel_into "$QUORVEL_BEFORE" "$W/out-b"
    if diff -r "$W/out-b" "$W/out-q" >/dev/null; then
        echo "before and after write the same $(wc -l <"$W/manifest-$N.txt") files, byte for byte"
    else
        echo "WARNING: before and after write different sites" >&2
    fi
fi

declare -A PREP=(
    [floor]="rm -rf $W/out-f"
    [cp]="rm -rf $W/out-c"
    [quorvel]="rm -rf $W/out-q"
    [rebuild]="true"
    [before]="rm -rf $W/out-b"
    [before-rebuild]="true"
    [one-thread]="rm -rf $W/out-1"
    [one-thread-rebuild]="true"
    [hugo]="rm -rf $W/out-h"
)
declare -A CMD=(
    [floor]="$W/floor $W/out-f $W/manifest-$N.txt $corpus/txt"
    [cp]="cp -r $W/out-q $W/out-c"
    [quorvel]="quorvel_into $QUORVEL $W/out-q"
    [rebuild]="quorvel_into $QUORVEL $W/out-q"
    [before]="quorvel_into ${QUORVEL_BEFORE:-false} $W/out-b"
    [before-rebuild]="quorvel_into ${QUORVEL_BEFORE:-false} $W/out-b"
    [one-thread]="QUORVEL_BUILD_THREADS=1 quorvel_into $QUORVEL $W/out-1"
    [one-thread-rebuild]="QUORVEL_BUILD_THREADS=1 quorvel_into $QUORVEL $W/out-1"
    [hugo]="hugo --quiet --cacheDir $W/hugo-cache -s $S/hugo-site -c $corpus/hugo/content -d $W/out-h"
)
tools="floor cp quorvel rebuild"
[ -n "${QUORVEL_BEFORE:-}" ] && tools="$tools before before-rebuild"
[ "${BENCH_ONE_THREAD:-0}" = 1 ] && tools="$tools one-thread one-thread-rebuild"
[ "$hugo_wanted" = 1 ] && tools="$tools hugo"

# Round 0 warms the caches and is not counted. The preparation (removing the last output, then sync so
# that no tool pays for writing out what the one before it left in the cache) is not timed.
T=$W/times-$N.tsv
: >"$T"
for ((r = 0; r <= R; r++)); do
    for t in $tools; do
        bash -c "${PREP[$t]}" && sync
        /usr/bin/time -f "%e %U %S %M" -o "$W/t" bash -c "${CMD[$t]}" >/dev/null 2>&1
        [ "$r" -gt 0 ] && echo "$t $(cat "$W/t")" >>"$T"
    done
done
if [ "${BENCH_ONE_THREAD:-0}" = 1 ]; then
    if diff -r "$W/out-1" "$W/out-q" >/dev/null; then
        echo "one thread and two write the same site, byte for byte"
    else
        echo "WARNING: one thread and two write different sites" >&2
    fi
fi
rm -rf "$W/out-f" "$W/out-c" "$W/out-h" "$W/out-1"

/usr/bin/python3 - "$T" "$N" "$R" <<'PY'
import sys, statistics as st
rows = [l.split() for l in open(sys.argv[1])]
tools = list(dict.fromkeys(r[0] for r in rows))
def med(t, col):
    return st.median(float(r[col]) for r in rows if r[0] == t)
rss = {t: max(int(r[4]) for r in rows if r[0] == t) / 1024 for t in tools}
print(f"N={sys.argv[2]}, medians of {sys.argv[3]} interleaved rounds")
def cpu(t):
    return st.median(float(r[2]) + float(r[3]) for r in rows if r[0] == t)
print(f"  {'':15} {'wall s':>8} {'user s':>8} {'sys s':>8} {'cpu s':>8} {'peak MiB':>9}")
for t in tools:
    print(f"  {t:15} {med(t, 1):8.3f} {med(t, 2):8.3f} {med(t, 3):8.3f} {cpu(t):8.3f} {rss[t]:9.0f}")
w = {t: med(t, 1) for t in tools}
line = f"  quorvel/floor {w['quorvel'] / w['floor']:.2f}   rebuild/floor {w['rebuild'] / w['floor']:.2f}" \
       f"   quorvel/cp {w['quorvel'] / w['cp']:.2f}"
if 'before' in w:
    line += f"   before/quorvel {w['before'] / w['quorvel']:.2f}   before-rebuild/rebuild {w['before-rebuild'] / w['rebuild']:.2f}"
if 'one-thread' in w:
    line += f"   one-thread/quorvel {w['one-thread'] / w['quorvel']:.2f}   one-thread-rebuild/rebuild {w['one-thread-rebuild'] / w['rebuild']:.2f}"
if 'hugo' in w:
    line += f"   hugo/quorvel {w['hugo'] / w['quorvel']:.1f}"
print(line)
# On a loaded machine a process's wall time is mostly its wait for a core: the CPU time (user + sys,
# median of the rounds) compares the programs more steadily.
c = {t: cpu(t) for t in tools}
line = f"  cpu: quorvel/floor {c['quorvel'] / c['floor']:.2f}   rebuild/floor {c['rebuild'] / c['floor']:.2f}"
if 'before' in c:
    line += f"   before/quorvel {c['before'] / c['quorvel']:.2f}   before-rebuild/rebuild {c['before-rebuild'] / c['rebuild']:.2f}"
if 'hugo' in c:
    line += f"   hugo/quorvel {c['hugo'] / c['quorvel']:.1f}"
print(line)
PY
