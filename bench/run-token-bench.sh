#!/usr/bin/env bash
# Article tokens at scale: `quorvel build` of one article page whose article holds
#   spread  10,000 tokens, each used once, in a 700 KB body
#   chain   10,000 tokens each naming the next ("T0=<%T1%>", ...), the first used 100 times in a 2 MB body
# With QUORVEL_BEFORE, the older program builds the same pages in the same run (each case stopped
# after BENCH_LIMIT seconds, default 120) and the pages are compared byte for byte.
#
#   bench/run-token-bench.sh [WORK_FOLDER]        (default ${TMPDIR:-/tmp}/quorvel-tokens)
#   QUORVEL=path QUORVEL_BEFORE=path BENCH_LIMIT=s bench/run-token-bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
W=${1:-${TMPDIR:-/tmp}/quorvel-tokens}
limit=${BENCH_LIMIT:-120}
if [ -z "${QUORVEL:-}" ]; then
    cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    ninja -C "$root/build-bench" -j2 quorvel >/dev/null
    QUORVEL="$root/build-bench/src/app/quorvel"
fi
mkdir -p "$W"
/usr/bin/python3 - "$W" <<'PY'
import os, sys
w = sys.argv[1]
os.makedirs(os.path.join(w, "articles"), exist_ok=True)
def article(name, tokens, body):
    with open(os.path.join(w, "articles", name), "wb") as f:
        f.write(b"".join(b"%s=%s\r\n" % t for t in tokens) + b"Description\r\nHeadline\r\n" + body)
words = b"garden tools for the small balcony and the window box "
spread = [(b"TOKEN%d" % i, b"value %d" % i) for i in range(10000)]
paragraphs = []
for i in range(10000):
    paragraphs.append(words + b"%TOKEN" + str(i).encode() + b"% " + words)
article("spread.txt", spread, b"\r\n".join(paragraphs[:]) [:700 * 1024] + b"\r\n")
chain = [(b"T%d" % i, b"<%%T%d%%>" % (i + 1) if i < 9999 else b"end") for i in range(10000)]
article("chain.txt", chain, b"\r\n".join([words * 370 + b"%T0%"] * 100) + b"\r\n")
with open(os.path.join(w, "template.html"), "wb") as f:
    f.write(b"<html><title>%MAINHEADLINE%</title><body>%MAINBODY%</body></html>\r\n")
PY
export QUORVEL_HOME=$W QT_QPA_PLATFORM=offscreen
printf '%-8s %-10s %-10s %-9s %s\n' case program wall-s peak-MB page
for c in spread chain; do
    for tag in after before; do
        qv=$QUORVEL
        if [ "$tag" = before ]; then
            [ -n "${QUORVEL_BEFORE:-}" ] || continue
            qv=$QUORVEL_BEFORE
        fi
        rm -rf "$W/site-$tag"
        printf '[ProjectSpecific]\r\nHTMLTemplate=%s\r\nTargetDirectory=%s\r\nFileExtension=.html\r\n\r\n[Files]\r\n%s=0\r\n\r\n' \
            "$W/template.html" "$W/site-$tag" "$W/articles/$c.txt" >"$W/$c-$tag.prj"
        if /usr/bin/time -f "%e %M" -o "$W/t" timeout "$limit" "$qv" build "$W/$c-$tag.prj" --yes --no-save \
            </dev/null >/dev/null 2>&1; then
            read -r wall peak <"$W/t"
            printf '%-8s %-10s %-10s %-9.0f %s bytes\n' "$c" "$tag" "$wall" "$((peak / 1024))" \
                "$(wc -c <"$W/site-$tag/$c.html")"
        else
            printf '%-8s %-10s %-10s\n' "$c" "$tag" ">$limit"
        fi
    done
    if [ -f "$W/site-before/$c.html" ]; then
        cmp -s "$W/site-before/$c.html" "$W/site-after/$c.html" && echo "$c: the same page, byte for byte" ||
            echo "$c: WARNING: the pages differ"
    fi
done
