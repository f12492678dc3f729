/*
 * Hands XML and HTML files to external tools and turns what these report into a string of problems
 * or a JSON object. The parsing functions go through runTool, which waits for one process and
 * tells a normal exit from a crash, a timeout or a failed start. The Python parsers are short
 * scripts passed with -c that print JSON for Qt to read back. An empty string means the file was
 * accepted, whereas an empty object means the script failed or printed no JSON object.
 */
#include "SiteFileChecks.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Debian's Python, where python3-feedparser installs; another python3 may come first on PATH.
const QString DebianPython = QStringLiteral("/usr/bin/python3");

// With -c, Python puts the file path given after the script in sys.argv[1]. The exception is
// turned into text because json cannot serialise it, and a missing field becomes an empty string,
// so each entry has all five keys.
const char FeedScript[] = R"py(
import json, sys
import feedparser
feed = feedparser.parse(sys.argv[1])
print(json.dumps({
    "bozo": bool(feed.bozo),
    "bozo_exception": str(feed.get("bozo_exception", "")),
    "version": feed.version,
    "title": feed.feed.get("title", ""),
    "entries": [{key: entry.get(key, "") for key in ("title", "link", "id", "summary", "published")}
                for entry in feed.entries],
}))
)py";

// The head of an HTML page as Python's own HTML parser reads it: the canonical link, the Open Graph
// properties, and the first <time datetime>, with character references resolved.
const char PageHeadScript[] = R"py(
import json, sys
from html.parser import HTMLParser
class Head(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.found = {"og": {}}
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "link" and a.get("rel") == "canonical":
            self.found.setdefault("canonical", a.get("href"))
        elif tag == "meta" and a.get("property", "").startswith(("og:", "article:")):
            self.found["og"][a["property"]] = a.get("content")
        elif tag == "meta" and a.get("name") == "description":
            self.found["description"] = a.get("content")
        elif tag == "time":
            self.found.setdefault("time", a.get("datetime"))
head = Head()
with open(sys.argv[1], encoding="utf-8") as page:
    head.feed(page.read())
print(json.dumps(head.found))
)py";

struct Finished
{
    // False when the tool did not start, ran past the limit or crashed; exitCode says something
    // only when this is true.
    bool ran = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Finished runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForStarted() || !process.waitForFinished(120'000)) {
        process.kill();
        process.waitForFinished();
        finished.errors = process.errorString().toUtf8();
        return finished;
    }
    finished.ran = process.exitStatus() == QProcess::NormalExit;
    finished.exitCode = process.exitCode();
    finished.output = process.readAllStandardOutput();
    finished.errors = process.readAllStandardError();
    return finished;
}

} // namespace

bool xmllintAvailable(QString* why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        *why = QStringLiteral("xmllint (libxml2-utils) is not installed");
        return false;
    }
    return true;
}

QString xmllintProblems(const QString& path, const QString& schema)
{
    QStringList arguments = {QStringLiteral("--noout")};
    // Without a schema xmllint checks only that the file is well-formed.
    if (!schema.isEmpty()) {
        arguments << QStringLiteral("--schema") << schema;
    }
    arguments << path;
    const Finished run = runTool(QStringLiteral("xmllint"), arguments);
    if (run.ran && run.exitCode == 0) {
        return {};
    }
    const QString said = QString::fromUtf8(run.errors).trimmed();
    return said.isEmpty() ? QStringLiteral("xmllint failed on ") + path : said;
}

bool feedparserAvailable(QString* why)
{
    // exitCode stays -1 when Python does not start or runs out of time, so these cases count as
    // not installed as well.
    if (!QFileInfo(DebianPython).isExecutable() ||
        runTool(DebianPython, {QStringLiteral("-c"), QStringLiteral("import feedparser")}).exitCode != 0) {
        *why = QStringLiteral("python3-feedparser is not installed");
        return false;
    }
    return true;
}

QJsonObject parseFeed(const QString& path)
{
    const Finished run = runTool(DebianPython, {QStringLiteral("-c"), QString::fromUtf8(FeedScript), path});
    // A feed that feedparser calls broken does not end here: the script reports it through bozo
    // and still exits with 0.
    if (!run.ran || run.exitCode != 0) {
        qWarning("feedparser failed: %s", run.errors.constData());
        return {};
    }
    return QJsonDocument::fromJson(run.output).object();
}

bool tidyAvailable(QString* why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tidy")).isEmpty()) {
        *why = QStringLiteral("tidy is not installed");
        return false;
    }
    return true;
}

QString tidyProblems(const QString& path)
{
    const Finished run = runTool(QStringLiteral("tidy"), {QStringLiteral("-errors"), QStringLiteral("-quiet"), path});
    // tidy exits with 1 for warnings and 2 for errors, so a page with mere warnings is reported
    // too.
    if (run.ran && run.exitCode == 0) {
        return {};
    }
    const QString said = QString::fromUtf8(run.errors).trimmed();
    return path + QStringLiteral(": ") + (said.isEmpty() ? QStringLiteral("tidy failed") : said);
}

// For the canonical link and the time the first one in the page counts, for a repeated property or
// description the last. A page without them gives an object holding just an empty "og"; a failed
// script gives an object with no keys at all.
QJsonObject parsePageHead(const QString& path)
{
    const Finished run = runTool(DebianPython, {QStringLiteral("-c"), QString::fromUtf8(PageHeadScript), path});
    if (!run.ran || run.exitCode != 0) {
        qWarning("html.parser failed: %s", run.errors.constData());
        return {};
    }
    return QJsonDocument::fromJson(run.output).object();
}
