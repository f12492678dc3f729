#!/usr/bin/python3
"""Writes a deterministic corpus for build benchmarks.

make-corpus.py COUNT PER_PAGE FOLDER

FOLDER receives articles/article-NNNNNN.txt (COUNT articles of 3-6 KB: a description line, a
headline line and 5-12 paragraphs), the two templates, and bench.prj, a project that builds the
articles into FOLDER/site with PER_PAGE articles on each directory page. The same arguments always
give the same files.
"""

import os
import random
import sys

WORDS = (
    "garden water light morning river stone window paper coffee market winter summer travel "
    "simple quiet bright careful honest useful modern gentle steady practical daily small "
    "build learn choose plant measure prepare visit write repair collect compare improve "
    "about through between during without because while although before after often "
    "the a of and to in for with on at by from every most some many few"
).split()

ARTICLE_TEMPLATE = """<html>
<head>
<title>%MAINHEADLINE%</title>
<meta name="description" content="%MAINDESCRIPTION%">
<meta name="keywords" content="%MAINKEYWORD%">
</head>
<body>
<h1>%MAINHEADLINE%</h1>
%MAINBODY%
<p>%CLICKABLEKEYWORD%</p>
</body>
</html>
"""

DIRECTORY_TEMPLATE = """<html>
<head>
<title>%MAPNAME%</title>
<meta name="description" content="%MAPDESCRIPTION%">
</head>
<body>
<h1>%MAPNAME%</h1>
<div class="list">%LISTOFARTICLES%</div>
</body>
</html>
"""


def sentence(rng, low, high):
    words = [rng.choice(WORDS) for _ in range(rng.randint(low, high))]
    return words[0].capitalize() + " " + " ".join(words[1:]) + "."


def article(rng, number):
    target = rng.randint(3072, 6144)
    lines = [sentence(rng, 12, 20), "%s %s %d" % (sentence(rng, 3, 6)[:-1], "part", number)]
    paragraphs = rng.randint(5, 12)
    budget = target - sum(len(line) + 2 for line in lines)
    for i in range(paragraphs):
        share = budget // (paragraphs - i)
        text = ""
        while len(text) < share - 40:
            text += sentence(rng, 6, 14) + " "
        text = text.rstrip()
        budget -= len(text) + 2
        lines.append(text)
    return "\r\n".join(lines) + "\r\n"


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text.replace("\r\n", "\n").replace("\n", "\r\n"))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    count, per_page, folder = int(sys.argv[1]), int(sys.argv[2]), os.path.abspath(sys.argv[3])
    articles = os.path.join(folder, "articles")
    os.makedirs(articles, exist_ok=True)
    rng = random.Random(20261215)
    paths = []
    for number in range(1, count + 1):
        path = os.path.join(articles, "article-%06d.txt" % number)
        write_text(path, article(rng, number))
        paths.append(path)
    write_text(os.path.join(folder, "article-template.html"), ARTICLE_TEMPLATE)
    write_text(os.path.join(folder, "directory-template.html"), DIRECTORY_TEMPLATE)

    project = [
        "[ProjectSpecific]",
        "HTMLTemplate=" + os.path.join(folder, "article-template.html"),
        "ArticleTemplate=" + os.path.join(folder, "directory-template.html"),
        "ArticleDirectoryName=benchmark articles",
        "MetaDescription=Every article of the benchmark corpus",
        "IncludeDescription=1",
        "DashSeparator=1",
        "FileExtension=.html",
        "TargetDirectory=" + os.path.join(folder, "site"),
        "NrArticles=%d" % per_page,
        "StartIndex=1",
        "",
        "[Files]",
    ]
    project += ["%s=%d" % (path, i) for i, path in enumerate(paths)]
    project.append("")
    write_text(os.path.join(folder, "bench.prj"), "\n".join(project) + "\n")


if __name__ == "__main__":
    main()
