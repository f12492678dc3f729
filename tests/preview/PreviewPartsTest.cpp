// The parts of the preview that decide what is served: which file a request names (and which are
// refused), the reload script in a page, and the articles a drip preview shows.

#include "DripPlan.h"
#include "PreviewBuild.h"
#include "PreviewFolder.h"
#include "PreviewRequest.h"
#include "ReloadScript.h"
#include "TestFiles.h"
#include "UploadTestSite.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Checks with real temporary files and folders what the preview code returns, without starting a
// server. Slots whose names end in _data fill a table, and Qt Test runs the slot of the same base
// name once for each row, with QFETCH reading the columns by name. The path tests map a request to
// a target, the script tests look at the bytes handed back for a page, and the drip tests plan
// from a schedule file. One test runs a whole build under a data folder of its own. Each slot
// makes its own fixtures, so no state passes between tests or rows.
class PreviewPartsTest : public QObject
{
    Q_OBJECT

private slots:
    void requestPaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        // Kept as an int, so the enum needs no meta type declaration and a failed compare prints
        // plain numbers.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file"); // relative to the preview folder
        using K = PreviewTarget::Kind;
        QTest::newRow("a page") << QByteArray("/a.html") << int(K::File) << QStringLiteral("a.html");
        QTest::newRow("encoded name") << QByteArray("/my%20page.html") << int(K::File)
                                      << QStringLiteral("my page.html");
        QTest::newRow("root gives index.html") << QByteArray("/") << int(K::File) << QStringLiteral("index.html");
        QTest::newRow("sub-folder file") << QByteArray("/img/x.png") << int(K::File) << QStringLiteral("img/x.png");
        // A folder asked for without its slash is neither served nor missing: the target carries a
        // corrected location, checked at the end of requestPaths.
        QTest::newRow("folder without slash") << QByteArray("/img") << int(K::Folder) << QString();
        // The fixture's img holds only x.png, so there is no index.html to give; the answer is
        // NotFound, not a listing.
        QTest::newRow("folder without index") << QByteArray("/img/") << int(K::NotFound) << QString();
        QTest::newRow("missing") << QByteArray("/nothing.html") << int(K::NotFound) << QString();
        QTest::newRow("file as a folder") << QByteArray("/a.html/x") << int(K::NotFound) << QString();
        // From here on the rows are refusals. Most of them name something that does exist in the
        // fixture, so a resolver that simply opened the path would find it, and NotFound would be
        // the wrong answer too.
        QTest::newRow("dot dot") << QByteArray("/../secret.txt") << int(K::Refused) << QString();
        QTest::newRow("dot dot inside") << QByteArray("/img/../../secret.txt") << int(K::Refused) << QString();
        QTest::newRow("encoded dot dot") << QByteArray("/%2e%2e/secret.txt") << int(K::Refused) << QString();
        // Splitting at slashes before decoding would see one harmless name, "..%2Fsecret.txt"; the
        // dots count only once %2F has become a slash.
        QTest::newRow("encoded slash") << QByteArray("/..%2Fsecret.txt") << int(K::Refused) << QString();
        QTest::newRow("mixed case encoding") << QByteArray("/%2E%2e%2fsecret.txt") << int(K::Refused) << QString();
        QTest::newRow("backslash") << QByteArray("/..%5Csecret.txt") << int(K::Refused) << QString();
        // Decoded, the name has a zero byte after a.html. A C file call would stop there and open
        // a.html, although the request ends in .png.
        QTest::newRow("NUL") << QByteArray("/a.html%00.png") << int(K::Refused) << QString();
        // This would lead to the existing a.html inside the folder, yet dot segments are refused
        // even when they are harmless.
        QTest::newRow("single dot") << QByteArray("/./a.html") << int(K::Refused) << QString();
        QTest::newRow("link out of the folder") << QByteArray("/out.txt") << int(K::Refused) << QString();
        QTest::newRow("link to a folder outside") << QByteArray("/outside/secret.txt") << int(K::Refused) << QString();
        QTest::newRow("no leading slash") << QByteArray("a.html") << int(K::Refused) << QString();
    }
    void requestPaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, kind);
        QFETCH(QString, file);
        QTemporaryDir dir;
        // The served folder sits one level below the temporary one, so that secret.txt can lie
        // just outside it and "/../secret.txt" would reach a real file.
        const QString root = dir.filePath(QStringLiteral("preview"));
        writeFile(root + QStringLiteral("/a.html"), "a");
        writeFile(root + QStringLiteral("/my page.html"), "b");
        writeFile(root + QStringLiteral("/index.html"), "i");
        writeFile(root + QStringLiteral("/img/x.png"), "p");
        writeFile(dir.filePath(QStringLiteral("secret.txt")), "secret");
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret.txt")), root + QStringLiteral("/out.txt")));
        // Links to the parent of the served folder, so /outside/secret.txt has no dots in it and
        // only following the link shows that it leads out.
        QVERIFY(QFile::link(dir.path(), root + QStringLiteral("/outside")));

        const PreviewTarget target = resolvePreviewRequest(root, path);
        QCOMPARE(int(target.kind), kind);
        // An empty file column means that the row expects no path, so only the kind is compared.
        if (!file.isEmpty()) {
            QCOMPARE(target.path, root + u'/' + file);
        }
        // For "/img" the location must be "/img/"; without the slash a browser would resolve the
        // relative links of the folder's page one level too high.
        if (target.kind == PreviewTarget::Kind::Folder) {
            QCOMPARE(target.location, path + '/');
        }
    }

    void rootWithoutIndexGivesTheFrontPage()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("garden-notes-1.html")), "d");
        // The third argument names the page to give for "/" when the folder has no index.html, as
        // here.
        const PreviewTarget target = resolvePreviewRequest(dir.path(), "/", QStringLiteral("garden-notes-1.html"));
        QCOMPARE(int(target.kind), int(PreviewTarget::Kind::File));
        QCOMPARE(target.path, dir.filePath(QStringLiteral("garden-notes-1.html")));
        // A front page name that climbs out of the folder ends as NotFound, not as Refused: the
        // request itself was a plain "/".
        QCOMPARE(int(resolvePreviewRequest(dir.path(), "/", QStringLiteral("../x.html")).kind),
                 int(PreviewTarget::Kind::NotFound));
    }

    void reloadScript_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("before"); // what stands after the script
        // The page has two closing body tags, and the script belongs before the last one, whatever
        // its case; the escaped one in the text doesn't count.
        QTest::newRow("last body end") << QByteArray("<p>&lt;/body&gt; </body> x </BODY>\r\n</html>")
                                       << QByteArray("</BODY>\r\n</html>");
        QTest::newRow("no body end: appended") << QByteArray("<p>fragment") << QByteArray();
    }
    void reloadScript()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, before);
        const QByteArray served = ReloadScript::inject(page, 7);
        const qsizetype script = served.indexOf("<script>");
        // Must hold before first(script) below, which doesn't accept a negative length.
        QVERIFY(script >= 0);
        QVERIFY(served.contains(ReloadScript::BuildPath));
        QVERIFY(served.contains("\"7\""));
        // 9 is the length of "</script>", so end is the first byte after the script. For the
        // fragment row that is the end of the page, and sliced gives an empty array.
        const qsizetype end = served.indexOf("</script>") + 9;
        QCOMPARE(served.sliced(end), before);
        QCOMPARE(served.first(script) + served.sliced(end), page); // nothing else changed
    }

    void reloadScriptInUtf16Page()
    {
        const QByteArray page = utf16le(QStringLiteral("<body>x</body>"));
        const QByteArray served = ReloadScript::inject(page, 1);
        // Unlike in the 8-bit pages, the script goes after the whole page here, even though the
        // page has a closing body tag.
        QVERIFY(served.startsWith(page));
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(served.constData() + 2), (served.size() - 2) / 2);
        // Skipping the first two bytes, the place of the byte order mark, leaves two bytes per
        // character. A script added as single bytes would decode to other characters and not be
        // found.
        QVERIFY(text.contains(QLatin1String("<script>")));
    }

    void drip_data()
    {
        QTest::addColumn<int>("turns");
        QTest::addColumn<QStringList>("upcoming");
        // Daily (0) last published 2 days ago: due now, then every 23 hours or so; weekly (2) last
        // published 3 days ago: due in 4 days.
        QTest::newRow("none") << 0 << QStringList();
        QTest::newRow("next turn") << 1 << QStringList{QStringLiteral("/a/d1.txt")};
        QTest::newRow("three turns") << 3
                                     << QStringList{QStringLiteral("/a/d1.txt"), QStringLiteral("/a/d2.txt"),
                                                    QStringLiteral("/a/d3.txt")};
        // Six turns still give four articles, since the schedule lists no more. The weekly one
        // comes last although it is File1: the order follows the due times, not the file numbers.
        QTest::newRow("until the daily ones run out")
            << 6
            << QStringList{QStringLiteral("/a/d1.txt"), QStringLiteral("/a/d2.txt"), QStringLiteral("/a/d3.txt"),
                           QStringLiteral("/a/w1.txt")};
    }
    void drip()
    {
        QFETCH(int, turns);
        QFETCH(QStringList, upcoming);
        QTemporaryDir dir;
        const QString schedule = dir.filePath(QStringLiteral("Schedule.ini"));
        // The project file is never written; its path only has to match the section name in the
        // schedule.
        const QString project = dir.filePath(QStringLiteral("site.prj"));
        // 2027-01-10 12:00 is 46397.5 as an OLE date.
        writeFile(schedule,
                  "[" + project.toUtf8() +
                      "]\r\nNrFiles=4\r\nFile0=/a/d1.txt\r\nScheduleType0=0\r\nFile1=/a/w1.txt\r\nScheduleType1=2\r\n"
                      "File2=/a/d2.txt\r\nScheduleType2=0\r\nFile3=/a/d3.txt\r\nScheduleType3=0\r\n"
                      "LastUploaded0=46395.5\r\nLastUploaded2=46394.5\r\n"
                      "TotalUploaded=2\r\nAlreadyUploadedTXT0=/a/p1.txt\r\nAlreadyUploadedTXT1=/a/p2.txt\r\n");
        DripPlan plan;
        QString error;
        // A fixed time is passed in, so the result doesn't depend on the clock. LastUploaded is
        // numbered by schedule type, not by file: 46397.5 - 46395.5 is 2 days for type 0, and
        // 46397.5 - 46394.5 is 3 days for type 2.
        const QDateTime now(QDate(2027, 1, 10), QTime(12, 0));
        QVERIFY2(planDrip(schedule, project, turns, &plan, &error, now), qPrintable(error));
        QCOMPARE(plan.published, (QStringList{QStringLiteral("/a/p1.txt"), QStringLiteral("/a/p2.txt")}));
        QCOMPARE(plan.upcoming, upcoming);
    }

    // A project without an output folder (a new one) would name the data folder as the folder to copy:
    // nothing of the data folder (the schedule, other projects, the previews themselves) reaches the
    // served folder.
    void withoutAnOutputFolderNothingOfTheDataFolderIsServed()
    {
        QTemporaryDir home;
        const QByteArray before = qgetenv("QUORVEL_HOME");
        qputenv("QUORVEL_HOME", QFile::encodeName(home.path()));
        // A failing QVERIFY returns from the method at once, so the variable is put back by a
        // guard. Locals go in reverse order: the preview folder first, then this guard, then the
        // temporary home.
        const auto restore = qScopeGuard([&] { qputenv("QUORVEL_HOME", before); });
        writeFile(home.filePath(QStringLiteral("Errors.txt")), "an error");
        writeFile(home.filePath(QStringLiteral("other.prj")), "[FTPSpecific]\r\nHostname=x\r\n");
        TestSite site = TestSite::make(home.filePath(QStringLiteral("site")), 2);
        // Has to come before save, because the build is given only the project's path and not this
        // object.
        site.project.settings.TargetDirectory.clear();
        QVERIFY(site.save());
        PreviewFolder folder(site.projectPath);
        QString error;
        QVERIFY2(folder.acquire(&error), qPrintable(error));
        const PreviewBuildResult result = buildPreview({site.projectPath}, folder);
        QVERIFY2(result.completed, qPrintable(result.error));
        // Lists the top level only, files and folders alike, which is where a copy of the data
        // folder would put these names.
        const QStringList served = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(!served.contains(QStringLiteral("Errors.txt")) && !served.contains(QStringLiteral("other.prj")) &&
                     !served.contains(QStringLiteral("Previews")),
                 qPrintable(served.join(u' ')));
        // Without this an empty folder would pass the check above; the site's own article must
        // still be there.
        QVERIFY(served.contains(QStringLiteral("article0.html")));
    }

    void dripOfAnUnregisteredProject()
    {
        QTemporaryDir dir;
        DripPlan plan;
        QString error;
        // Neither the schedule nor the project file exists here. The plan must fail, and the
        // message must name the project's file.
        QVERIFY(!planDrip(dir.filePath(QStringLiteral("Schedule.ini")), dir.filePath(QStringLiteral("x.prj")), 1, &plan,
                          &error));
        QVERIFY2(error.contains(QLatin1String("x.prj is not registered")), qPrintable(error));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(PreviewPartsTest)
#include "PreviewPartsTest.moc"
