/*
 * Runs the program's commands on small projects in a temporary folder and checks exit codes,
 * messages and the bytes left on disk. Each test function, and each data row, starts in a fresh
 * folder from init(); newProject() makes a project there through the "new" command itself, so most
 * tests also depend on that command. Commands go through runCommand(), except that the starter
 * test uses runQuorvel() and the terminal test starts the program under script(1). Refusals are
 * told apart by exit code: 2 for an argument that cannot be right, 1 for a file or entry the
 * command cannot work with.
 */
#include "CommandRun.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// What the commands refuse before they write (a file that is no project, a read-only project, values
// that could not work), the pages whose LATEST block is refreshed, outside names on the terminal, the
// starter templates and what build and schedule list give scripts.
class CommandChecksTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void aFileThatIsNoProjectIsNeverWritten_data();
    void aFileThatIsNoProjectIsNeverWritten();
    void aReadOnlyProjectIsNotChanged();
    void setChecksValues_data();
    void setChecksValues();
    void pagesToRefresh();
    void controlCharactersInNamesAreShownEscaped();
    void aStarterProjectBuilds();
    void summariesForScripts();
    void progressOnATerminal();

private:
    QString path(const QString& name) const { return m_folder->filePath(name); }
    QString newProject(const QString& name);

    // Held by pointer so that init() can replace it: the assignment destroys the previous
    // QTemporaryDir, which removes its folder with everything the last test left there.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void CommandChecksTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// Returns the full path even when "new" failed. QVERIFY cannot be used here because it returns
// without a value, so the failure is only logged and shows up in the caller's own checks.
QString CommandChecksTest::newProject(const QString& name)
{
    const QString project = path(name);
    const ProgramRun r = runCommand({QStringLiteral("new"), project});
    if (r.exitCode != 0) {
        qWarning("%s", r.standardError.constData());
    }
    return project;
}

void CommandChecksTest::aFileThatIsNoProjectIsNeverWritten_data()
{
    QTest::addColumn<QStringList>("command"); // FILE stands for the file
    QTest::addColumn<QByteArray>("content");

    // Three lines in the form of an article source: description, headline, body. It is valid input
    // for "add", but not in the place of the project.
    const QByteArray article = "A description\nA headline\nThe body.\n";
    const QByteArray page = "<html><body><!-- %LATEST% --><!-- %ENDLATEST% --></body></html>\n";
    // The length is passed because the bytes contain zeros, at the first of which a constructor
    // without a length would stop. The literal is split after \x7f since the E that follows is a
    // hex digit and would be read as part of the escape.
    const QByteArray binary("\x7f"
                            "ELF\x02\x01\x01\0\0\0[ProjectSpecific]\n",
                            26);
    // This stands where the article belongs, so the row gives "add" its two paths in the wrong
    // order: the article as the project and the project as the article.
    const QString article2 = QStringLiteral("k.prj");
    QTest::newRow("add, arguments swapped")
        << QStringList{QStringLiteral("add"), QStringLiteral("FILE"), article2} << article;
    QTest::newRow("set on a page") << QStringList{QStringLiteral("set"), QStringLiteral("FILE"),
                                                  QStringLiteral("NrArticles=5")}
                                   << page;
    QTest::newRow("set on a binary file")
        << QStringList{QStringLiteral("set"), QStringLiteral("FILE"), QStringLiteral("NrArticles=5")} << binary;
    QTest::newRow("remove") << QStringList{QStringLiteral("remove"), QStringLiteral("FILE"), QStringLiteral("x")}
                            << article;
    QTest::newRow("show") << QStringList{QStringLiteral("show"), QStringLiteral("FILE")} << article;
    QTest::newRow("build") << QStringList{QStringLiteral("build"), QStringLiteral("FILE"), QStringLiteral("--yes")}
                           << page;
    QTest::newRow("restart-directory") << QStringList{QStringLiteral("restart-directory"), QStringLiteral("FILE"),
                                                      QStringLiteral("--yes")}
                                       << article;
    QTest::newRow("test-connection") << QStringList{QStringLiteral("test-connection"), QStringLiteral("FILE")}
                                     << article;
    // "new" refuses for another reason than the rows above: the file exists, whatever it holds.
    // The test expects a different message for it.
    QTest::newRow("new without --force") << QStringList{QStringLiteral("new"), QStringLiteral("FILE")} << article;
}

void CommandChecksTest::aFileThatIsNoProjectIsNeverWritten()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArray, content);
    const QString file = path(QStringLiteral("my-article.txt"));
    writeFile(file, content);
    // Only the "add" row names this project, but it is written for every row so that the count of
    // files at the end is the same for all.
    writeFile(path(QStringLiteral("k.prj")), "[ProjectSpecific]\r\n");
    // The rows are built without knowing the folder, so full paths are put in here: "FILE" becomes
    // the path of my-article.txt and "k.prj" the path of that project. Other arguments, such as
    // "--yes", stay as they are.
    for (QString& argument : command) {
        if (argument == QLatin1String("FILE")) {
            argument = file;
        } else if (argument.endsWith(QLatin1String(".prj"))) {
            argument = path(argument);
        }
    }
    const ProgramRun r = runCommand(command);
    QCOMPARE(r.exitCode, 1);
    const QString expected = command.first() == QLatin1String("new") ? QStringLiteral(" already exists")
                                                                     : QStringLiteral(" is not a project file");
    QVERIFY2(r.errorText().contains(file + expected), qPrintable(r.errorText()));
    QCOMPARE(readFile(file), content);
    // The two are my-article.txt and k.prj; a backup, a temporary file or a built page in this
    // folder would make it three.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files).size(), 2); // nothing written beside it
}

void CommandChecksTest::aReadOnlyProjectIsNotChanged()
{
    const QString project = newProject(QStringLiteral("site.prj"));
    const QByteArray before = readFile(project);
    QVERIFY(QFile::setPermissions(project, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const ProgramRun r = runCommand({QStringLiteral("set"), project, QStringLiteral("NrArticles=7")});
    // Write permission comes back before the checks, since a failing QCOMPARE leaves the function
    // at once and would skip it.
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(r.exitCode, 1);
    // The message has to promise that nothing was changed, and the comparison of the bytes below
    // holds the command to it.
    QVERIFY2(r.errorText().contains(QStringLiteral("is read-only; nothing was changed")), qPrintable(r.errorText()));
    QCOMPARE(readFile(project), before);
    // Reading it is fine.
    QCOMPARE(runCommand({QStringLiteral("show"), project}).exitCode, 0);
}

void CommandChecksTest::setChecksValues_data()
{
    QTest::addColumn<QString>("assignment"); // FOLDER and FILE stand for an existing folder and file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("inError");

    // 70000 lies above the range and -1 below it, while "ftp" is no number at all; the three get
    // the same message, and the proxy's port is held to the same range as the server's.
    QTest::newRow("port too high") << QStringLiteral("FTPPort=70000") << 2 << QStringLiteral("1 to 65535");
    QTest::newRow("negative port") << QStringLiteral("FTPPort=-1") << 2 << QStringLiteral("1 to 65535");
    QTest::newRow("port not a number") << QStringLiteral("FTPProxyPort=ftp") << 2 << QStringLiteral("1 to 65535");
    // Rows that succeed without a note leave inError empty. Every text contains the empty string,
    // so for them the check of the message always passes and the exit code decides.
    QTest::newRow("a port") << QStringLiteral("FTPPort=2121") << 0 << QString();
    // This address has a host but the wrong scheme, the next one the right scheme but no host;
    // both get the same message.
    QTest::newRow("ftp site address") << QStringLiteral("SiteAddress=ftp://example.org/") << 2
                                      << QStringLiteral("http:// or https://");
    QTest::newRow("address without a host")
        << QStringLiteral("SiteAddress=https://") << 2 << QStringLiteral("http:// or https://");
    QTest::newRow("a site address") << QStringLiteral("SiteAddress=https://example.org/notes/") << 0 << QString();
    QTest::newRow("a folder for a template")
        << QStringLiteral("HTMLTemplate=FOLDER") << 2 << QStringLiteral("a file (not a folder)");
    QTest::newRow("a file for the output folder")
        << QStringLiteral("TargetDirectory=FILE") << 2 << QStringLiteral("a folder (not a file)");
    // A missing template is told but accepted: the exit code is 0 and the note still goes to
    // standard error. Settings can thus be made before the files they name.
    QTest::newRow("a template not there yet")
        << QStringLiteral("ArticleTemplate=later.html") << 0 << QStringLiteral("later.html does not exist (yet)");
    // One letter short of a known setting; the refusal must suggest the nearest name rather than
    // store an unknown one.
    QTest::newRow("a mistyped name") << QStringLiteral("NrArticle=5") << 2
                                     << QStringLiteral("(did you mean NrArticles?)");
}

void CommandChecksTest::setChecksValues()
{
    QFETCH(QString, assignment);
    QFETCH(int, exitCode);
    QFETCH(QString, inError);
    const QString project = newProject(QStringLiteral("site.prj"));
    // The FILE row needs a file that exists, because the refusal under test is about a file
    // standing where a folder is wanted.
    writeFile(path(QStringLiteral("page.html")), "x");
    // For example, "HTMLTemplate=FOLDER" becomes "HTMLTemplate=" followed by the temporary
    // folder's path. Assignments without a placeholder pass through unchanged.
    assignment.replace(QLatin1String("FOLDER"), m_folder->path())
        .replace(QLatin1String("FILE"), path(QStringLiteral("page.html")));
    const QByteArray before = readFile(project);
    const ProgramRun r = runCommand({QStringLiteral("set"), project, assignment});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.errorText().contains(inError), qPrintable(r.errorText()));
    // A refused assignment must leave the project byte for byte as it was. Accepted values are not
    // read back here.
    if (exitCode != 0) {
        QCOMPARE(readFile(project), before);
    }
}

// FilesToUpdate from the command line: set replaces the list, add --latest appends, remove --latest
// takes out; show lists it.
void CommandChecksTest::pagesToRefresh()
{
    const QString project = newProject(QStringLiteral("site.prj"));
    const QString home = path(QStringLiteral("index.html"));
    const QString news = path(QStringLiteral("news.html"));
    writeFile(home, "<!-- %LATEST% --><!-- %ENDLATEST% -->");
    writeFile(news, "<!-- %LATEST% --><!-- %ENDLATEST% -->");
    // Runs "show" anew on each call, so it sees what the commands before it stored on disk, and
    // keeps the FilesToUpdate lines in the order printed.
    const auto shown = [&] {
        QStringList lines;
        for (const QString& line : runCommand({QStringLiteral("show"), project}).outputText().split(u'\n')) {
            if (line.startsWith(QLatin1String("FilesToUpdate"))) {
                lines.append(line);
            }
        }
        return lines;
    };
    const ProgramRun set = runCommand({QStringLiteral("set"), project, QStringLiteral("FilesToUpdate=") + home});
    QVERIFY2(set.exitCode == 0, qPrintable(set.errorText()));
    // The whole output is compared, so "set" may echo the stored entry and nothing else.
    QCOMPARE(set.outputText(), QStringLiteral("FilesToUpdate[0]=") + home + u'\n');
    // The flag stands before the project here and after it in the next "add"; both orders have to
    // work.
    QCOMPARE(runCommand({QStringLiteral("add"), QStringLiteral("--latest"), project, news}).exitCode, 0);
    QCOMPARE(shown(),
             (QStringList{QStringLiteral("FilesToUpdate[0]=") + home, QStringLiteral("FilesToUpdate[1]=") + news}));
    // A folder is no page; nothing changes.
    const ProgramRun folder =
        runCommand({QStringLiteral("add"), project, QStringLiteral("--latest"), m_folder->path()});
    QCOMPARE(folder.exitCode, 1);
    QVERIFY2(folder.errorText().contains(QStringLiteral("is a folder, not a page")), qPrintable(folder.errorText()));
    // The bare file name is enough to find the entry, although the list holds the full path.
    QCOMPARE(runCommand({QStringLiteral("remove"), project, QStringLiteral("--latest"), QStringLiteral("index.html")})
                 .exitCode,
             0);
    // The entries are numbered by position, so news.html moves from [1] to [0] once index.html is
    // gone.
    QCOMPARE(shown(), QStringList{QStringLiteral("FilesToUpdate[0]=") + news});
    // The article list is another list.
    QCOMPARE(runCommand({QStringLiteral("remove"), project, news}).exitCode, 1);
    // A value left empty clears the list instead of storing an empty entry.
    QCOMPARE(runCommand({QStringLiteral("set"), project, QStringLiteral("FilesToUpdate=")}).exitCode, 0);
    QCOMPARE(shown(), QStringList()); // an empty list has no lines
}

// A file name can hold escape codes; printed raw they would recolour or retitle the user's terminal.
void CommandChecksTest::controlCharactersInNamesAreShownEscaped()
{
    const QString project = newProject(QStringLiteral("site.prj"));
    // The name holds a sequence that sets a terminal's title, ended by the bell character, and
    // then the colour code for red. Both begin with the escape character 0x1b.
    const QString article = path(QStringLiteral("evil\x1b]0;pwned\x07\x1b[31m.txt"));
    writeFile(article, "D\nH\nB\n");
    const ProgramRun added = runCommand({QStringLiteral("add"), project, article});
    QCOMPARE(added.exitCode, 0);
    const ProgramRun files = runCommand({QStringLiteral("show"), project, QStringLiteral("--files")});
    // Both commands that print the name are checked, once for the absence of the raw bytes and
    // once for the visible form, in which 0x1b is written as the four characters \x1b. Testing
    // only for absence would also pass if the name were left out.
    for (const ProgramRun& r : {added, files}) {
        QVERIFY2(!r.standardOutput.contains('\x1b') && !r.standardOutput.contains('\x07'),
                 r.standardOutput.constData());
        QVERIFY2(r.outputText().contains(QStringLiteral("evil\\x1b]0;pwned\\x07\\x1b[31m.txt")),
                 qPrintable(r.outputText()));
    }
    // The stored path is the real one.
    const ProgramRun json = runCommand({QStringLiteral("show"), project, QStringLiteral("--json")});
    // The JSON parser undoes JSON's own escaping, so the value must equal the real path. A script
    // can open the file by it, which the form shown on the terminal would not allow.
    const QJsonObject shown = QJsonDocument::fromJson(json.standardOutput).object();
    QCOMPARE(shown.value(QStringLiteral("FilesListBox")).toArray().first().toString(), article);
}

// The installed program's starter templates make a site at once.
void CommandChecksTest::aStarterProjectBuilds()
{
    const QString project = path(QStringLiteral("garden/site.prj"));
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("garden")));
    // "new" gets the output folder and the articles along with --starter, so that the project can
    // be built below without any "set" or "add".
    const ProgramRun made =
        runQuorvel({QStringLiteral("new"), project, QStringLiteral("--starter"), QStringLiteral("--output"),
                    path(QStringLiteral("garden/site")), QStringLiteral("--articles"),
                    QStringLiteral(QUORVEL_SOURCE_DIR "/examples/demo/articles")});
    QVERIFY2(made.exitCode == 0, made.standardError.constData());
    // The template must arrive as an exact copy of the one in the demo, with nothing filled in
    // yet.
    QCOMPARE(readFile(path(QStringLiteral("garden/templates/article.html"))),
             readFile(QStringLiteral(QUORVEL_SOURCE_DIR "/examples/demo/templates/article.html")));
    const ProgramRun built = runQuorvel({QStringLiteral("build"), project, QStringLiteral("--yes")});
    QVERIFY2(built.exitCode == 0, built.standardError.constData());
    QVERIFY(readFile(path(QStringLiteral("garden/site/attracting-bees.html"))).contains("<h1>Attracting bees"));
    // Again, the templates are there: a changed one is not replaced without --force.
    writeFile(path(QStringLiteral("garden/templates/article.html")), "mine");
    // A second project in the same folder would share its templates folder, which is where the
    // clash comes from; other.prj itself is a new name.
    const ProgramRun again =
        runQuorvel({QStringLiteral("new"), path(QStringLiteral("garden/other.prj")), QStringLiteral("--starter")});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.errorText().contains(QStringLiteral("article.html already exists")),
             again.standardError.constData());
    QCOMPARE(readFile(path(QStringLiteral("garden/templates/article.html"))), QByteArray("mine"));
    // The refusal has to come before the project is written, or a failed "new" would leave a
    // half-made site behind.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("garden/other.prj"))));
}

void CommandChecksTest::summariesForScripts()
{
    const QString project = newProject(QStringLiteral("site.prj"));
    writeFile(path(QStringLiteral("a.tpl")), "<h1>%MAINHEADLINE%</h1>%MAINBODY%");
    writeFile(path(QStringLiteral("d.tpl")), "%LISTOFARTICLES%");
    writeFile(path(QStringLiteral("one.txt")), "D\nOne\nB\n");
    // Four assignments in a single "set", each a separate argument; the build below needs them
    // all.
    QCOMPARE(
        runCommand({QStringLiteral("set"), project, QStringLiteral("HTMLTemplate=") + path(QStringLiteral("a.tpl")),
                    QStringLiteral("ArticleTemplate=") + path(QStringLiteral("d.tpl")),
                    QStringLiteral("ArticleDirectoryName=notes"),
                    QStringLiteral("TargetDirectory=") + path(QStringLiteral("out"))})
            .exitCode,
        0);
    QCOMPARE(runCommand({QStringLiteral("add"), project, path(QStringLiteral("one.txt"))}).exitCode, 0);
    const ProgramRun built = runCommand({QStringLiteral("build"), project, QStringLiteral("--yes"),
                                         QStringLiteral("--quiet"), QStringLiteral("--json")});
    QVERIFY2(built.exitCode == 0, built.standardError.constData());
    QCOMPARE(built.standardError, QByteArray()); // --quiet: no progress
    QJsonParseError error;
    const QJsonObject summary = QJsonDocument::fromJson(built.standardOutput, &error).object();
    // fromJson() reports an error for text after the document, so this also proves that standard
    // output holds the summary alone and a script can parse it whole.
    QVERIFY2(error.error == QJsonParseError::NoError, built.standardOutput.constData());
    QCOMPARE(summary.value(QStringLiteral("completed")).toBool(), true);
    QCOMPARE(summary.value(QStringLiteral("articlePages")).toInt(), 1);
    QCOMPARE(summary.value(QStringLiteral("written")).toInt(), 1);
    QCOMPARE(summary.value(QStringLiteral("directoryPages")).toInt(), 1);
    QCOMPARE(summary.value(QStringLiteral("uploaded")).toInt(), 0);
    // The time differs from run to run, so only its type is checked.
    QVERIFY(summary.value(QStringLiteral("seconds")).isDouble());
    // Built again unchanged: the page is left as it was.
    const ProgramRun again =
        runCommand({QStringLiteral("build"), project, QStringLiteral("--yes"), QStringLiteral("--quiet"),
                    QStringLiteral("--json"), QStringLiteral("--no-save")});
    const QJsonObject second = QJsonDocument::fromJson(again.standardOutput).object();
    // Written and left add up to the single article page: 1 and 0 in the first build, 0 and 1 now.
    QCOMPARE(second.value(QStringLiteral("written")).toInt(), 0);
    QCOMPARE(second.value(QStringLiteral("left")).toInt(), 1);

    const ProgramRun listed =
        runCommand({QStringLiteral("schedule"), QStringLiteral("list"), QStringLiteral("--json")});
    QCOMPARE(listed.exitCode, 0);
    const QJsonObject schedule = QJsonDocument::fromJson(listed.standardOutput, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, listed.standardOutput.constData());
    // Only the form of the answer is checked, not how many projects are scheduled, as this test
    // schedules none itself.
    QVERIFY(schedule.value(QStringLiteral("schedule")).toString().endsWith(QLatin1String("Schedule.ini")));
    QVERIFY(schedule.value(QStringLiteral("projects")).isArray());
    // The project is named correctly, so the 2 is about the --json, which "schedule remove"
    // refuses as a wrong argument.
    QCOMPARE(
        runCommand({QStringLiteral("schedule"), QStringLiteral("remove"), QStringLiteral("--json"), project}).exitCode,
        2);
}

// On a terminal (given by script(1)) the progress is one line redrawn in place, and the summary follows.
void CommandChecksTest::progressOnATerminal()
{
    // Without script(1) there is no terminal to test on, and the test is skipped instead of
    // failing.
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty()) {
        QSKIP("script (util-linux) is not installed");
    }
    const QString project = newProject(QStringLiteral("site.prj"));
    writeFile(path(QStringLiteral("a.tpl")), "%MAINBODY%");
    writeFile(path(QStringLiteral("d.tpl")), "%LISTOFARTICLES%");
    QStringList settings{QStringLiteral("set"),
                         project,
                         QStringLiteral("HTMLTemplate=") + path(QStringLiteral("a.tpl")),
                         QStringLiteral("ArticleTemplate=") + path(QStringLiteral("d.tpl")),
                         QStringLiteral("ArticleDirectoryName=notes"),
                         QStringLiteral("TargetDirectory=") + path(QStringLiteral("out"))};
    QCOMPARE(runCommand(settings).exitCode, 0);
    // Three articles give the progress line a count that can be recognised at its end, "3/3".
    for (int i = 0; i < 3; ++i) {
        writeFile(path(QStringLiteral("a%1.txt").arg(i)), "D\nH\nB\n");
        QCOMPARE(runCommand({QStringLiteral("add"), project, path(QStringLiteral("a%1.txt").arg(i))}).exitCode, 0);
    }
    QProcess script;
    // With -q script adds no lines of its own, with -e it returns the exit code of the command
    // given by -c, and /dev/null takes the recording it would otherwise save. The command goes
    // through a shell, hence the quotes around both paths.
    script.start(QStringLiteral("script"),
                 {QStringLiteral("-qec"),
                  QStringLiteral("'%1' build '%2' --yes --overwrite=all").arg(QLatin1String(QUORVEL_PROGRAM), project),
                  QStringLiteral("/dev/null")});
    // Ends the input, so that nothing in the run can wait for typing.
    script.closeWriteChannel();
    QVERIFY(script.waitForFinished(60000));
    const QString seen = QString::fromUtf8(script.readAllStandardOutput());
    // Thanks to -e this is the exit code of the build, not merely that of script.
    QCOMPARE(script.exitCode(), 0);
    // The carriage return in front moves the cursor back to the start of the line, which is what
    // lets each count overwrite the one before.
    QVERIFY2(seen.contains(QStringLiteral("\rBuild: 3/3 articles")), qPrintable(seen));
    // A terminal turns "\n" into "\r\n" on output, so progress printed as plain lines would show
    // up here with that ending.
    QVERIFY2(!seen.contains(QStringLiteral("Build: 3/3 articles\r\n")), qPrintable(seen)); // redrawn, not listed
    QVERIFY2(
        seen.contains(QStringLiteral("Build: 3 article page(s) (3 written, 0 left as they were), 1 directory page(s)")),
        qPrintable(seen));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(CommandChecksTest)
#include "CommandChecksTest.moc"
