/*
 * Runs quorvel's commands and holds their answers against commandTable(), then puts the manual
 * page and the completion scripts through man, bash and zsh. Table commands go through runCommand
 * inside the test's process, so they share its current folder; the shells and man are separate
 * processes that are given their own arguments and, for the shells, a changed PATH. initTestCase
 * lays out one temporary folder first: the option test and the window test use its project, and
 * the bash test works in its tab folder.
 */
#include "CommandHelp.h"
#include "CommandRun.h"
#include "Commands.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// What every command shares, checked against the command table itself: --help, the manual page and the
// shell completion are made from it, so a command or option added there is checked here too.
class CommandLineConventionsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the others and runs none of them if it fails, so they can
    // rely on the folder and the project being there.
    void initTestCase();
    void everyCommandAnswersHelp();
    void optionValuesAndTheEndOfOptions();
    void theManualPageHasEveryCommandAndOption();
    // Qt Test calls the slot ending in _data first, then bashCompletion once for each row it made.
    void bashCompletion_data();
    void bashCompletion();
    void zshCompletion();
    void theWindowWithoutADisplay();

private:
    // Made together with the test object and deleted from disk with it, so files the tests leave
    // behind need no cleaning up.
    QTemporaryDir m_folder;
    QString m_project;
};

void CommandLineConventionsTest::initTestCase()
{
    // filePath() gives an empty string when the folder could not be made, so this check has to
    // come before any path is built.
    QVERIFY(m_folder.isValid());
    m_project = m_folder.filePath(QStringLiteral("site.prj"));
    writeFile(m_project, "[ProjectSpecific]\r\nNrArticles=5\r\n");
    // What a Tab sees: a project, a folder and a file that is no project.
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("tab/posts")));
    // mkpath above has made tab on the way to tab/posts, so the files can be written straight into
    // it.
    writeFile(m_folder.filePath(QStringLiteral("tab/site.prj")), "[ProjectSpecific]\r\n");
    // The completion of "quorvel show " is compared as a whole list, so offering notes.txt would
    // fail that row.
    writeFile(m_folder.filePath(QStringLiteral("tab/notes.txt")), "x");
}

void CommandLineConventionsTest::everyCommandAnswersHelp()
{
    // A failed check returns from the test at once, so the message has to name the command the
    // loop had reached.
    for (const Command& command : commandTable()) {
        const QString name = QLatin1String(command.name);
        for (const char* asking : {"--help", "-h"}) {
            // The project named first must not matter, nor must an option before it.
            const ProgramRun r = runCommand({name, QStringLiteral("no-such.prj"), QLatin1String(asking)});
            QVERIFY2(r.exitCode == 0, qPrintable(name + u' ' + r.errorText()));
            QCOMPARE(r.outputText(), commandHelp(command));
            // The comparison above would still pass if commandHelp itself left an option out, so
            // each name from the table is looked for as well.
            for (const CommandOption& option : command.options) {
                QVERIFY2(r.outputText().contains(QLatin1String(option.name)), option.name);
            }
        }
    }
    // After "--", "--help" is an operand like any other.
    const ProgramRun r = runCommand({QStringLiteral("show"), QStringLiteral("--"), QStringLiteral("--help")});
    // Exit code 1, not 2: the command line was accepted and the file it names is what is missing.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.errorText().contains(QStringLiteral("--help: no such project file")), qPrintable(r.errorText()));
}

void CommandLineConventionsTest::optionValuesAndTheEndOfOptions()
{
    // "--output DIR" and "--output=DIR" mean the same.
    for (const QStringList& form : {QStringList{QStringLiteral("--output"), QStringLiteral("out")},
                                    QStringList{QStringLiteral("--output=out")}}) {
        const QString project = m_folder.filePath(QStringLiteral("new.prj"));
        // The second form must make the project anew; a file left by the first would let show
        // report the first form's folder.
        QFile::remove(project);
        const ProgramRun r = runCommand(QStringList{QStringLiteral("new"), project} + form);
        QVERIFY2(r.exitCode == 0, qPrintable(r.errorText()));
        const ProgramRun shown = runCommand({QStringLiteral("show"), project});
        // The relative "out" is expected as an absolute path: with /work as the current folder the
        // line is "TargetDirectory=/work/out". The closing newline makes sure that nothing follows
        // the folder's name.
        QVERIFY2(shown.outputText().contains(QStringLiteral("TargetDirectory=") + QDir::currentPath() +
                                             QStringLiteral("/out\n")),
                 qPrintable(shown.outputText()));
    }
    // A file whose name begins with "-" is named after "--".
    const QString dashed = m_folder.filePath(QStringLiteral("-dashed.prj"));
    QVERIFY(QFile::copy(m_project, dashed));
    const QString previous = QDir::currentPath();
    // Only a bare name begins with "-"; the absolute path in dashed begins with the folder.
    // runCommand works in this process, so changing its current folder is enough for the command
    // to find the file.
    QDir::setCurrent(m_folder.path());
    const ProgramRun shown = runCommand(
        {QStringLiteral("show"), QStringLiteral("--files"), QStringLiteral("--"), QStringLiteral("-dashed.prj")});
    // The same file without "--" is read as an option and refused, although it exists in the
    // current folder.
    const ProgramRun refused = runCommand({QStringLiteral("show"), QStringLiteral("-dashed.prj")});
    // Set back before the checks, because a failing one returns from the test and would leave the
    // later tests in the wrong folder.
    QDir::setCurrent(previous);
    QVERIFY2(shown.exitCode == 0, qPrintable(shown.errorText()));
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.errorText().contains(QStringLiteral("unknown option -dashed.prj")),
             qPrintable(refused.errorText()));
    // A value an option does not take is refused with the ones it does.
    const ProgramRun wrong =
        runCommand({QStringLiteral("build"), m_project, QStringLiteral("--overwrite"), QStringLiteral("every")});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY2(wrong.errorText().contains(QStringLiteral("--overwrite takes ask, all, skip")),
             qPrintable(wrong.errorText()));
}

// The page the package installs (made by the build from the table) names every command and option and
// is free of troff mistakes.
void CommandLineConventionsTest::theManualPageHasEveryCommandAndOption()
{
    // The path and the version are macros set by the build, so the page read here is the one the
    // build made.
    const QString pagePath = QStringLiteral(QUORVEL_MANUAL_PAGE);
    const QString page = QString::fromUtf8(readFile(pagePath));
    QVERIFY2(!page.isEmpty(), qPrintable(pagePath));
    // Compared with the page made now by the code linked into the test, so one left from an older
    // command table fails here.
    QCOMPARE(page, manualPage(QStringLiteral(QUORVEL_VERSION)));
    // The page writes a hyphen as "\-", so "--output" is looked for as "\-\-output". The text is
    // taken by value because replace() changes it in place.
    const auto inTroff = [](QString text) { return text.replace(u'-', QStringLiteral("\\-")); };
    for (const Command& command : commandTable()) {
        // The closing quote makes the whole heading match; without it a longer command name that
        // begins the same would do.
        QVERIFY2(page.contains(QStringLiteral(".SS \"") + inTroff(QLatin1String(command.name)) + u'"'), command.name);
        for (const CommandOption& option : command.options) {
            // No closing quote here, so text may follow the option's name inside the quotes.
            QVERIFY2(page.contains(QStringLiteral(".B \"") + inTroff(QLatin1String(option.name))),
                     qPrintable(QLatin1String(command.name) + u' ' + QLatin1String(option.name)));
        }
    }
    // The checks against the table have run by now; a system without man skips only the rendering.
    if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty()) {
        QSKIP("man is not installed");
    }
    QProcess man;
    // -l makes man read the given path as a file instead of searching the installed pages for a
    // name.
    man.start(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), pagePath});
    QVERIFY(man.waitForFinished(30000));
    QCOMPARE(man.exitCode(), 0);
    // --warnings reports troff's complaints on this stream, so it has to stay empty even when the
    // exit code is 0.
    QCOMPARE(QString::fromUtf8(man.readAllStandardError()), QString());
    // The search is for plain ASCII, so the hyphen must come out of the rendering as "-" and the
    // word must stay on one line.
    QVERIFY(man.readAllStandardOutput().contains("restart-directory"));
}

void CommandLineConventionsTest::bashCompletion_data()
{
    QTest::addColumn<QString>("line"); // what is typed, the cursor at its end
    // The complete list, not a part of it; its order does not matter, since the test sorts it.
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("a command") << QStringLiteral("quorvel bu") << QStringList{QStringLiteral("build")};
    QTest::newRow("an option") << QStringLiteral("quorvel build site.prj --ov")
                               << QStringList{QStringLiteral("--overwrite")};
    // The space at the end matters: it puts the cursor on a new, empty word after --overwrite,
    // which asks for the values and not for the option's name.
    QTest::newRow("an option's values") << QStringLiteral("quorvel build site.prj --overwrite ")
                                        << QStringList{QStringLiteral("ask"), QStringLiteral("all"),
                                                       QStringLiteral("skip")};
    // Names match whatever their case and end in "=", ready for the value, except
    // FTPProxyPassword, which is expected without it.
    QTest::newRow("a setting, any case") << QStringLiteral("quorvel set site.prj ftpprox")
                                         << QStringList{
                                                QStringLiteral("FTPProxyHostname="), QStringLiteral("FTPProxyPort="),
                                                QStringLiteral("FTPProxyUsername="), QStringLiteral("FTPProxyPassword"),
                                                QStringLiteral("FTPProxyType=")};
    // The names come from the tab folder, where the test starts bash.
    QTest::newRow("project files and folders")
        << QStringLiteral("quorvel show ") << QStringList{QStringLiteral("posts"), QStringLiteral("site.prj")};
    QTest::newRow("a schedule action") << QStringLiteral("quorvel schedule un")
                                       << QStringList{QStringLiteral("uninstall")};
}

// Sources the installed script in a real bash, checks that it is bound (complete -p) and asks it as
// bash would at a Tab, with the built program first on PATH.
void CommandLineConventionsTest::bashCompletion()
{
    QFETCH(QString, line);
    QFETCH(QStringList, offered);
    const QString script = QStringLiteral(QUORVEL_SOURCE_DIR "/packaging/completion/quorvel.bash");
    QProcess bash;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The built program's folder goes in front, so a quorvel installed on the system is not the
    // one found.
    environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(QUORVEL_PROGRAM)).absolutePath() + u':' +
                                                   environment.value(QStringLiteral("PATH")));
    // The line travels in the environment, so its spaces and dashes need no quoting inside the
    // script text below.
    environment.insert(QStringLiteral("LINE"), line);
    bash.setProcessEnvironment(environment);
    bash.setWorkingDirectory(m_folder.filePath(QStringLiteral("tab")));
    // The argument after the -c text becomes $0, the script to source. read drops a space at the
    // end, so an empty word is added for it: "quorvel show " gives quorvel, show and '', with
    // COMP_CWORD 2. The ";" lets the rest run when the line has no such space and the [[ ]] test
    // is false.
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("--norc"), QStringLiteral("-c"),
                QStringLiteral("source \"$0\" && complete -p quorvel && read -ra COMP_WORDS <<<\"$LINE\" && "
                               "[[ $LINE == *' ' ]] && COMP_WORDS+=('') ; COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && "
                               "_quorvel && printf '%s\\n' \"${COMPREPLY[@]}\" | sort"),
                script});
    QVERIFY(bash.waitForFinished(30000));
    const QString output = QString::fromUtf8(bash.readAllStandardOutput());
    QVERIFY2(bash.exitCode() == 0, qPrintable(output + QString::fromUtf8(bash.readAllStandardError())));
    // printf writes one blank line when COMPREPLY is empty; skipping empty parts turns that into
    // an empty list.
    QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    // complete -p prints the binding with its options, so one bound with a further -o would not
    // match. Taking the line off leaves just the offers.
    QCOMPARE(lines.takeFirst(), QStringLiteral("complete -F _quorvel quorvel"));
    // The script's offers come through sort, so the expected ones are ordered too: ask, all, skip
    // becomes all, ask, skip.
    offered.sort();
    QCOMPARE(lines, offered);
}

// The zsh script in a real zsh, with the completion system's compadd and _files standing in as
// functions that print what they are given (the rest of compsys needs a terminal).
void CommandLineConventionsTest::zshCompletion()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zsh")).isEmpty()) {
        QSKIP("zsh is not installed");
    }
    QProcess zsh;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(QUORVEL_PROGRAM)).absolutePath() + u':' +
                                                   environment.value(QStringLiteral("PATH")));
    zsh.setProcessEnvironment(environment);
    // -f keeps the user's startup files out. zsh counts words from 1, so CURRENT=4 is "nrart". The
    // first words are set before the script is sourced, because sourcing it already answers them;
    // the two later sets each need a call of _quorvel.
    zsh.start(QStringLiteral("zsh"), {QStringLiteral("-f"), QStringLiteral("-c"),
                                      QStringLiteral("compadd() { print -r -- \"compadd $*\" }\n"
                                                     "_files() { print -r -- \"_files $*\" }\n"
                                                     "words=(quorvel set site.prj nrart); CURRENT=4\n"
                                                     "source \"$0\"\n"
                                                     "words=(quorvel build site.prj --overwrite ''); CURRENT=5\n"
                                                     "_quorvel\n"
                                                     "words=(quorvel show ''); CURRENT=3\n"
                                                     "_quorvel\n"),
                                      QStringLiteral(QUORVEL_SOURCE_DIR "/packaging/completion/_quorvel")});
    QVERIFY(zsh.waitForFinished(30000));
    // Checked before the output, so an error in the script shows its own message instead of a
    // difference in the offers.
    QCOMPARE(QString::fromUtf8(zsh.readAllStandardError()), QString());
    // The two spaces after -S are an empty argument joined by $*: no space is to be added after
    // "NrArticles=". In the last line (#i) matches "prj" in any case and (-.) keeps plain files,
    // links to them included.
    QCOMPARE(QString::fromUtf8(zsh.readAllStandardOutput()),
             QStringLiteral("compadd -S  -- NrArticles=\n"
                            "compadd -- ask\ncompadd -- all\ncompadd -- skip\n"
                            "_files -g *.(#i)prj(-.)\n"));
}

// Without a display the window is not tried (Qt would abort): a message that points to the commands.
void CommandLineConventionsTest::theWindowWithoutADisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes as well, because it chooses Qt's platform and one such as offscreen
    // needs no display.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QLatin1String(variable));
    }
    // With no argument and with just a project, quorvel would open the window, so both must end in
    // the same message.
    for (const QStringList& arguments : {QStringList{}, QStringList{m_project}}) {
        const ProgramRun r = runQuorvelWith(environment, {}, arguments);
        QCOMPARE(r.exitCode, 1);
        // The whole error text is compared, so a further line, such as one from Qt itself, would
        // fail.
        QCOMPARE(r.errorText(), QStringLiteral("No display: the window needs one (DISPLAY or WAYLAND_DISPLAY). Every "
                                               "job also runs from the command line: quorvel --help\n"));
    }
}

// The guiless main makes a QCoreApplication, so the test needs no display itself.
QTEST_GUILESS_MAIN(CommandLineConventionsTest)
#include "CommandLineConventionsTest.moc"
