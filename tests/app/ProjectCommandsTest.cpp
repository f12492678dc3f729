/*
 * Runs the project commands and compares exit codes, printed text and the bytes of the project
 * files with what is expected, often with what SaveProject writes from a Project filled in by
 * hand. initTestCase has to come first: it sets the private environment, fills one temporary
 * folder with articles and makes the base project that other tests copy. Most commands go through
 * runCommand; the tests that depend on standard input go through runPrivately with the same HOME,
 * so both see the same stored key. The tests with a _data function run once for each of its rows,
 * and the refusal tests compare the file's bytes before and after the command.
 */
#include "CommandRun.h"
#include "PrivateRun.h"
#include "ProjectFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileSystemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// new, set, add, remove, restart-directory and show with a private HOME and XDG_CONFIG_HOME (the
// password key lands there) and a private QUORVEL_HOME: inside the test's process, which takes that HOME
// for the whole test, and as the program where what the program reads of standard input is tested.
class ProjectCommandsTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests and removed with the object. Files that one test writes stay for the
    // later ones, so a new test needs names of its own: newRefusals, for example, relies on n.prj
    // never being made.
    QTemporaryDir dir;
    // The home is set once in initTestCase; standardInput is replaced on each call of runProgram.
    PrivateRunSetup setup;
    QString base; // a project made by "new" in initTestCase, copied by the tests that change one

    // Gives the path with the platform's own separators, the form in which the expected lists and
    // settings hold their paths, so that results can be compared as plain strings.
    QString at(const QString& name) const { return QDir::toNativeSeparators(dir.filePath(name)); }
    ProgramRun run(const QStringList& arguments) { return runCommand(arguments); }
    // The input is assigned even when it is empty, so nothing given to an earlier call is left
    // over for this one.
    ProgramRun runProgram(const QStringList& arguments, const QByteArray& input = {})
    {
        setup.standardInput = input;
        return runPrivately(setup, arguments);
    }
    // Writes over an earlier copy of the same name. A data-driven test can therefore use one name
    // for all its rows, and each row still starts from the untouched base.
    QString copyOfBase(const QString& name)
    {
        const QString path = at(name);
        writeFile(path, readFile(base));
        return path;
    }
    // The option is left out of the arguments when it is empty, since an empty string would still
    // be passed as an argument. Skipping empty parts drops the piece after the last line break, so
    // the size of the list is the number of lines.
    QStringList showLines(const QString& project, const QString& option = {})
    {
        const ProgramRun r = run(option.isEmpty() ? QStringList{QStringLiteral("show"), project}
                                                  : QStringList{QStringLiteral("show"), project, option});
        return r.outputText().split(u'\n', Qt::SkipEmptyParts);
    }
    // The files of a folder that the window's file list shows, in its order (the order its "Add selected
    // articles" adds them in).
    QStringList windowListOrder(const QString& folder, bool articlesOnly);

private slots:
    // Qt Test calls this before the other slots, runs those in the order declared here, and calls
    // a _data function before the test it belongs to.
    void initTestCase();
    void newSetAddWriteWhatTheWindowSaves();
    void newRefusals_data();
    void newRefusals();
    void newForceReplacesTheWholeFile();
    void setValues_data();
    void setValues();
    void setRefusalsChangeNothing_data();
    void setRefusalsChangeNothing();
    void passwordsComeFromStandardInput();
    void addAndRemove();
    void addAndRemoveRefusals_data();
    void addAndRemoveRefusals();
    void restartDirectoryAsksFirst();
    void showJsonAndFiles();
};

namespace {

// Stands in for the window's message boxes, so that SaveProject and LoadProject can be called here
// without anyone to press a button: whatever is asked, the answer is Ok.
class QuietHost : public MessageHost
{
public:
    MessageAnswer showMessage(const QString&, const QString&, MessageIcon, MessageButtons) override
    {
        return MessageAnswer::Ok;
    }
};

} // namespace

// Gets its order from a real QFileSystemModel instead of a sort written here, so the expected
// lists follow Qt's own order. With articlesOnly false, files of other types stay in the list and
// the caller filters them.
QStringList ProjectCommandsTest::windowListOrder(const QString& folder, bool articlesOnly)
{
    QFileSystemModel model;
    // Without a directory flag sub-folders get no rows, so arts/sub does not disturb the count
    // awaited below.
    model.setFilter(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // The model reads the folder in the background, so right after this call the root may still
    // have no rows.
    const QModelIndex root = model.setRootPath(folder);
    // Counted directly from the disk with the same kinds of files as the model's filter; the wait
    // below ends when the model has reached this number.
    const qsizetype expected = QDir(folder).entryList(QDir::Files | QDir::Hidden).size();
    // The macro leaves its function with a plain return when it fails, which does not compile in a
    // function that returns a list, hence the lambda. While it waits it also runs the event loop,
    // through which the model gets its rows. After a timeout only the lambda is left: the failure
    // is recorded and the code below still runs.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(qsizetype(model.rowCount(root)), expected, 10000); }();
    // Sorted only once all rows are there, by column 0, the file name.
    model.sort(0, Qt::AscendingOrder);
    QStringList paths;
    for (int row = 0; row < model.rowCount(root); ++row) {
        const QString path = QDir::toNativeSeparators(model.filePath(model.index(row, 0, root)));
        // Lower case lets a1.TXT count as an article. Of the eight files in arts only notes.html
        // is dropped, which leaves seven.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (!articlesOnly || suffix == QLatin1String("txt") || suffix == QLatin1String("md") ||
            suffix == QLatin1String("doc")) {
            paths.append(path);
        }
    }
    return paths;
}

// Makes what the other tests take for granted. The environment has to be set before the first
// command runs, because runCommand works inside this process and reads its variables.
void ProjectCommandsTest::initTestCase()
{
    QVERIFY(dir.isValid());
    setup.home = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(setup.home));
    // The same folder as setup.home, so a password stored by the separate program can be read back
    // by LoadProject in this process.
    qputenv("HOME", QFile::encodeName(setup.home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(setup.home + QStringLiteral("/.config")));
    // Capital and small letters mixed, so a case-sensitive order would differ.
    for (const char* name :
         {"b10.txt", "B2.txt", "a1.TXT", "Zeta.txt", "alpha.txt", "Apple.doc", "notes.md", "notes.html"}) {
        writeFile(dir.filePath(QStringLiteral("arts/") + QLatin1String(name)), "D\nH\nBody\n");
    }
    // Lies one level deeper to show that adding arts does not go into its sub-folders.
    writeFile(dir.filePath(QStringLiteral("arts/sub/deeper.txt")), "D\nH\nBody\n");
    // Shares its file name with other/one.txt on purpose: once both are listed, the bare name
    // one.txt no longer says which one to remove.
    writeFile(dir.filePath(QStringLiteral("extra/one.txt")), "D\nH\nBody\n");
    writeFile(dir.filePath(QStringLiteral("other/one.txt")), "D\nH\nBody\n");
    writeFile(dir.filePath(QStringLiteral("t.tpl")), "%MAINBODY%");
    // A folder that has a file but no article, for the refusal of a folder without articles.
    writeFile(dir.filePath(QStringLiteral("empty/readme.html")), "nothing");
    base = at(QStringLiteral("base.prj"));
    const ProgramRun made = run({QStringLiteral("new"), base});
    QCOMPARE(made.exitCode, 0);
}

namespace {

// What the window holds after the same edits: a new project, the fields typed, the radio buttons
// clicked (a choice of two: the other goes off).
void typeSettingsAsInTheWindow(Project& window, const QString& folder)
{
    // These values have to agree with typedSettings. The template and output folder are not in
    // that list, because the test passes them as --template and --output.
    ProjectSettings& s = window.settings;
    s.HTMLTemplate = QDir::toNativeSeparators(folder + QStringLiteral("/t.tpl"));
    s.TargetDirectory = QDir::toNativeSeparators(folder + QStringLiteral("/out"));
    s.ArticleDirectoryName = QStringLiteral("Dog Tips");
    s.NrArticles = 12;
    s.chkEnableSchedule = true;
    // The list holds the number of the item; 2 is the one the command line calls Weekly.
    s.comboUploadFrequency = 2;
    s.chkUseHD = true;
    // Both halves of the choice are set here, while typedSettings names only chkUseHD=1. The files
    // can match only if the command switches the other one off itself; radioDash and
    // radioUnderscore work the same way.
    s.chkUseADPN = false;
    s.FTPHostname = QStringLiteral("ftp.example.com");
    s.FTPPort = QStringLiteral("2121");
    s.radioDash = false;
    s.chkPrefix = true;
    s.Prefix = -5;
}

// The same edits as in typeSettingsAsInTheWindow, in the command's spelling. Names, flags and list
// items are written in different accepted forms, so the comparison covers their conversion as
// well.
const QStringList typedSettings = {QStringLiteral("ArticleDirectoryName=Dog Tips"),
                                   QStringLiteral("NrArticles=12"),
                                   QStringLiteral("enableschedule=yes"),
                                   QStringLiteral("UploadFrequency=Weekly"),
                                   QStringLiteral("chkUseHD=1"),
                                   QStringLiteral("Hostname=ftp.example.com"),
                                   QStringLiteral("FTPPort=2121"),
                                   QStringLiteral("radioUnderscore=true"),
                                   QStringLiteral("chkPrefix=1"),
                                   QStringLiteral("Prefix=-5")};

} // namespace

// The project file the commands write is, byte for byte, the one the window's Save writes after the same
// edits: "new" with everything at once as the first Save of a new project; "new", "set" and "add" one
// after the other as a Save after each step (every Save of an existing file moves the Files section to
// its end, in the window as here).
void ProjectCommandsTest::newSetAddWriteWhatTheWindowSaves()
{
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cli"))));
    const QString arts = dir.filePath(QStringLiteral("arts"));
    const QString extra = dir.filePath(QStringLiteral("extra/one.txt"));
    // Used for both "new" calls below, so the two ways of making the project start from the same
    // template and output folder.
    const QStringList paths = {QStringLiteral("--template"), dir.filePath(QStringLiteral("t.tpl")),
                               QStringLiteral("--output"), dir.filePath(QStringLiteral("out"))};
    QuietHost host;
    Project window;
    window.resetToNew();
    typeSettingsAsInTheWindow(window, dir.path());
    // Set after the fields and before the one Save, because this file has to match a "new" that
    // gets settings and articles in a single call.
    window.FilesListBox = windowListOrder(arts, true);
    window.FilesListBox.append(at(QStringLiteral("extra/one.txt")));
    const QString once = at(QStringLiteral("window-once.prj"));
    QVERIFY(SaveProject(window, once, host));

    const QString atOnce = at(QStringLiteral("cli/at-once.prj"));
    QCOMPARE(run(QStringList{QStringLiteral("new"), atOnce} + paths +
                 QStringList{QStringLiteral("--articles"), arts, extra} + typedSettings)
                 .exitCode,
             0);
    QCOMPARE(readFile(atOnce).split('\n'), readFile(once).split('\n')); // names the first line that differs
    QCOMPARE(readFile(atOnce), readFile(once));

    const QString steps = at(QStringLiteral("window-steps.prj"));
    // Starts a second new project in the same object, so that neither the typed settings nor the
    // list of the first one gets into the first of the three saves.
    window.resetToNew();
    window.settings.HTMLTemplate = at(QStringLiteral("t.tpl"));
    window.settings.TargetDirectory = at(QStringLiteral("out"));
    QVERIFY(SaveProject(window, steps, host));
    // Sets the template and output folder again to the values they already have, so this Save
    // differs from the previous one only by the pairs given to "set".
    typeSettingsAsInTheWindow(window, dir.path());
    QVERIFY(SaveProject(window, steps, host));
    window.FilesListBox = windowListOrder(arts, true);
    window.FilesListBox.append(at(QStringLiteral("extra/one.txt")));
    QVERIFY(SaveProject(window, steps, host));

    const QString cli = at(QStringLiteral("cli/site.prj"));
    // Named without an ending on purpose: the next commands use cli/site.prj, so "new" has to add
    // .prj itself.
    QCOMPARE(run(QStringList{QStringLiteral("new"), dir.filePath(QStringLiteral("cli/site"))} + paths).exitCode, 0);
    const ProgramRun set = run(QStringList{QStringLiteral("set"), cli} + typedSettings);
    QCOMPARE(set.exitCode, 0);
    // The setting was given by its key as enableschedule=yes; the output gives it back under its
    // show name and with the value 1.
    QVERIFY2(set.outputText().contains(QLatin1String("chkEnableSchedule=1\n")), qPrintable(set.outputText()));
    QCOMPARE(run({QStringLiteral("add"), cli, arts, extra}).exitCode, 0);
    QCOMPARE(readFile(cli).split('\n'), readFile(steps).split('\n'));
    QCOMPARE(readFile(cli), readFile(steps));

    // The folder's articles in the window's order: case-blind, and without other files or sub-folders.
    const QStringList files = showLines(cli, QStringLiteral("--files"));
    // The seven articles of arts and extra/one.txt.
    QCOMPARE(files.size(), 8);
    // By character codes Z (90) comes before a (97), so a case-sensitive order would put Zeta.txt
    // first.
    QVERIFY(files.indexOf(at(QStringLiteral("arts/alpha.txt"))) < files.indexOf(at(QStringLiteral("arts/Zeta.txt"))));
    QVERIFY(files.contains(at(QStringLiteral("arts/notes.md"))));
    QVERIFY(!files.contains(at(QStringLiteral("arts/notes.html"))));
}

// In these rows exit code 2 goes with arguments that cannot be accepted as written, and 1 with
// arguments that are well formed but do not fit the files on disk.
void ProjectCommandsTest::newRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("inError");

    QTest::newRow("existing file") << QStringList{QStringLiteral("base.prj")} << 1 << QStringLiteral("--force");
    // The argument contains an equals sign and is taken as a setting, so no project file is left.
    QTest::newRow("no file named") << QStringList{QStringLiteral("NrArticles=3")} << 2 << QStringLiteral("Usage");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("n.prj"), QStringLiteral("--colour")} << 2
                                    << QStringLiteral("--colour");
    QTest::newRow("option without value")
        << QStringList{QStringLiteral("n.prj"), QStringLiteral("--template")} << 2 << QStringLiteral("needs a value");
    QTest::newRow("bad setting") << QStringList{QStringLiteral("n.prj"), QStringLiteral("NrArticles=0")} << 2
                                 << QStringLiteral("from 1 to 10000");
    QTest::newRow("password value") << QStringList{QStringLiteral("n.prj"), QStringLiteral("Password=x")} << 2
                                    << QStringLiteral("not taken from the command line");
    QTest::newRow("missing article") << QStringList{QStringLiteral("n.prj"), QStringLiteral("--articles"),
                                                    QStringLiteral("nowhere.txt")}
                                     << 1 << QStringLiteral("nowhere.txt: no such file");
}

void ProjectCommandsTest::newRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, inError);
    // The rows name their files relative to this folder. The change holds for the whole process
    // and stays in force for the tests that follow.
    QVERIFY(QDir::setCurrent(dir.path()));
    const QByteArray before = readFile(base);
    const ProgramRun r = run(QStringList{QStringLiteral("new")} + arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.errorText().contains(inError), qPrintable(r.errorText()));
    QCOMPARE(readFile(base), before);
    // Checked in every row. The rows share this name, so a file left behind by one of them would
    // make the later ones fail too.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("n.prj"))));
}

// --force writes a new project, not the old file edited: nothing of the old one is left.
void ProjectCommandsTest::newForceReplacesTheWholeFile()
{
    const QString project = at(QStringLiteral("replaced.prj"));
    // Holds a key and a section that a new project does not have, and another NrArticles. Any of
    // them surviving would show in the comparison with fresh.prj.
    writeFile(project, "[ProjectSpecific]\r\nOldKey=1\r\nNrArticles=3\r\n\r\n[Mine]\r\nx=y\r\n");
    QCOMPARE(run({QStringLiteral("new"), project, QStringLiteral("--force"), QStringLiteral("NrArticles=4")}).exitCode,
             0);
    const QString fresh = at(QStringLiteral("fresh.prj"));
    QCOMPARE(run({QStringLiteral("new"), fresh, QStringLiteral("NrArticles=4")}).exitCode, 0);
    QCOMPARE(readFile(project), readFile(fresh));
    // No temporary file may stay beside the project. The names begin with a dot, so without
    // QDir::Hidden the listing would leave them out and the check would prove nothing.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral(".quorvel-new-*")}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

// Each row holds the pairs given to "set" and the lines "show" must then print. The spelling may
// differ between the two: input may use a key in any case, output has the show name.
void ProjectCommandsTest::setValues_data()
{
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QStringList>("shown");

    // The typed parameters let the rows pass plain brace lists of literals, which the stream
    // operators of newRow could not take.
    const auto row = [](const char* name, QStringList pairs, QStringList shown) {
        QTest::newRow(name) << pairs << shown;
    };
    row("flag by show name", {"chkEnableSchedule=1"}, {"chkEnableSchedule=1"});
    row("flag by key, any case", {"enableschedule=YES"}, {"chkEnableSchedule=1"});
    row("flag words", {"FTPPassive=true", "chkABold=yes"}, {"FTPPassive=1", "chkABold=1"});
    row("text by key", {"hostname=ftp.example.com"}, {"FTPHostname=ftp.example.com"});
    row("list item text", {"UploadFrequency=twice a week"}, {"comboUploadFrequency=1"});
    // Items may be given by number or by text: 3 is kept as it is, and User Site becomes 5.
    row("list item number", {"comboUploadFrequency=3", "FTPProxyType=User Site"},
        {"comboUploadFrequency=3", "FTPProxyType=5"});
    row("number bounds", {"NrArticles=10000", "Prefix=-7"}, {"NrArticles=10000", "Prefix=-7"});
    row("link text choice", {"chkUseHD=1"}, {"chkUseADPN=0", "chkUseHD=1"});
    // Switching one half off has to switch the other on, so that the choice is never left empty.
    row("link text choice off", {"chkUseADPN=no"}, {"chkUseADPN=0", "chkUseHD=1"});
    row("underscore", {"radioUnderscore=1"}, {"radioDash=0", "radioUnderscore=1"});
    // A relative path means the project file's folder (@ below), wherever a later build runs from.
    row("relative paths from the project's folder", {"HTMLTemplate=templates/a b.tpl", "TargetDirectory=../site"},
        {"HTMLTemplate=@/templates/a b.tpl", "TargetDirectory=@@/site"});
    row("absolute path kept as given", {"LinkToAD=/srv/www/index.html"}, {"LinkToAD=/srv/www/index.html"});
    // Only the first equals sign separates name and value; the rest belongs to the value, here
    // a=b.
    row("value with =", {"MetaDescription=a=b"}, {"MetaDescription=a=b"});
    row("last of two wins", {"NrArticles=5", "NrArticles=6"}, {"NrArticles=6"});
}

void ProjectCommandsTest::setValues()
{
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, shown);
    const QString project = copyOfBase(QStringLiteral("set.prj"));
    const ProgramRun r = run(QStringList{QStringLiteral("set"), project} + pairs);
    QCOMPARE(r.exitCode, 0);
    // A template that is not there yet is taken, with a note.
    QVERIFY2(r.standardError.isEmpty() || r.standardError.contains("does not exist (yet)"),
             r.standardError.constData());
    const QStringList lines = showLines(project);
    const QFileInfo projectFile(project);
    // Taken by value because the placeholders are replaced in the line.
    for (QString line : shown) {
        // The double sign has to be replaced before the single one, or each half of it would turn
        // into the project's folder. section with 0 to -2 drops the last part of the path:
        // /tmp/work becomes /tmp, which is where ../site leads from /tmp/work.
        line.replace(QStringLiteral("@@"),
                     QDir::toNativeSeparators(projectFile.absoluteDir().absolutePath().section(u'/', 0, -2)));
        line.replace(u'@', QDir::toNativeSeparators(projectFile.absolutePath()));
        // Compares whole lines, so NrArticles=6 is not satisfied by NrArticles=60.
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" in\n") + lines.join(u'\n')));
    }
}

void ProjectCommandsTest::setRefusalsChangeNothing_data()
{
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("inError");

    const auto row = [](const char* name, QStringList pairs, int code, const char* error) {
        QTest::newRow(name) << pairs << code << QString::fromUtf8(error);
    };
    row("unknown name lists the names", {"Colour=red"}, 2, "unknown setting \"Colour\". Settings: HTMLTemplate");
    row("number out of range", {"NrArticles=0"}, 2, "NrArticles must be a whole number from 1 to 10000");
    row("no number", {"StartIndex=ten"}, 2, "StartIndex must be a whole number");
    row("bad flag", {"chkPrefix=maybe"}, 2, "chkPrefix must be 1, 0, true, false, yes or no");
    row("unknown item", {"UploadFrequency=Yearly"}, 2, "2 (\"Weekly\")");
    // One past the last item, since 5 is still accepted in setValues.
    row("item number outside", {"FTPProxyType=6"}, 2, "FTPProxyType must be one of 0");
    row("password on the command line", {"FTPPassword=hunter2"}, 2, "not taken from the command line");
    row("continuation", {"LIndex=3"}, 2, "restart-directory");
    row("a list's size", {"FRESH_Count=2"}, 2, "cannot be set");
    row("article list", {"FilesListBox=x"}, 2, "quorvel add");
    // A name without an equals sign is accepted for passwords, which are then read from standard
    // input; for other settings it is an error.
    row("no value", {"chkEnableSchedule"}, 2, "has no value");
    row("line break", {"MetaDescription=a\nb"}, 2, "any text on one line");
    // The good pair stands first, so this row fails if pairs are saved one by one instead of all
    // being checked before the file is written.
    row("one bad pair of two", {"chkEnableSchedule=1", "NrArticles=0"}, 2, "NrArticles");
    row("no pairs", {}, 2, "no NAME=VALUE");
}

void ProjectCommandsTest::setRefusalsChangeNothing()
{
    QFETCH(QStringList, pairs);
    QFETCH(int, exitCode);
    QFETCH(QString, inError);
    const QString project = copyOfBase(QStringLiteral("refused.prj"));
    const QByteArray before = readFile(project);
    const ProgramRun r = run(QStringList{QStringLiteral("set"), project} + pairs);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.errorText().contains(inError), qPrintable(r.errorText()));
    // The accepted settings are printed only when the whole command succeeds, so even the row with
    // one good pair prints nothing.
    QCOMPARE(r.standardOutput, QByteArray());
    QCOMPARE(readFile(project), before);
    QVERIFY(!readFile(project).contains("hunter2"));
}

void ProjectCommandsTest::passwordsComeFromStandardInput()
{
    const QString project = copyOfBase(QStringLiteral("passwords.prj"));
    const QByteArray before = readFile(project);
    // Input that ends before a line changes nothing.
    const ProgramRun none = runProgram({QStringLiteral("set"), project, QStringLiteral("FTPPassword")});
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.errorText().contains(QLatin1String("standard input ended")), qPrintable(none.errorText()));
    QCOMPARE(readFile(project), before);

    // One line is read for each password, in the order of the arguments: the first goes to
    // Password, the key of FTPPassword, and the second to FTPProxyPassword. FTPUsername has its
    // value and takes none. The first line ends with CR LF and the second with LF, and neither
    // ending may become part of the password, while the space inside the first one has to stay.
    const ProgramRun r = runProgram({QStringLiteral("set"), project, QStringLiteral("Password"),
                                     QStringLiteral("FTPProxyPassword"), QStringLiteral("FTPUsername=me")},
                                    "s3cret word\r\nproxy pw\n");
    QCOMPARE(r.exitCode, 0);
    // Passwords are reported only as (set), after the settings given with a value.
    QCOMPARE(r.outputText(), QStringLiteral("FTPUsername=me\nFTPPassword=(set)\nFTPProxyPassword=(set)\n"));
    QVERIFY(!readFile(project).contains("s3cret"));
    QVERIFY(!r.standardError.contains("s3cret"));

    // Stored for the user of that HOME (this process's too): read here, the passwords come back as typed.
    Project loaded;
    QuietHost host;
    QVERIFY(LoadProject(loaded, project, host));
    QCOMPARE(loaded.settings.FTPPassword, QStringLiteral("s3cret word"));
    QCOMPARE(loaded.settings.FTPProxyPassword, QStringLiteral("proxy pw"));
}

void ProjectCommandsTest::addAndRemove()
{
    const QString project = copyOfBase(QStringLiteral("list.prj"));
    // A pattern the shell did not expand (no shell here): its files in the window's order.
    const ProgramRun pattern =
        run({QStringLiteral("add"), project, dir.filePath(QStringLiteral("arts")) + QStringLiteral("/*.txt")});
    QCOMPARE(pattern.exitCode, 0);
    QStringList expected;
    // Takes the unfiltered list and keeps names that end in exactly .txt, because the pattern is
    // case-sensitive: a1.TXT is out, and alpha.txt, b10.txt, B2.txt and Zeta.txt make the four
    // that the output must report.
    for (const QString& path : windowListOrder(dir.filePath(QStringLiteral("arts")), false)) {
        if (path.endsWith(QLatin1String(".txt"))) {
            expected.append(path);
        }
    }
    QCOMPARE(showLines(project, QStringLiteral("--files")), expected);
    QVERIFY(pattern.outputText().startsWith(QStringLiteral("Added 4 article(s) to ") + project));

    // Again, with the folder: what is listed is skipped, the rest appended in order.
    const ProgramRun again =
        run({QStringLiteral("add"), project, dir.filePath(QStringLiteral("arts")),
             dir.filePath(QStringLiteral("extra/one.txt")), dir.filePath(QStringLiteral("other/one.txt"))});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.outputText().contains(QLatin1String("Already listed, skipped:")), qPrintable(again.outputText()));
    const QStringList all = showLines(project, QStringLiteral("--files"));
    QCOMPARE(all.size(), 9); // the folder's seven articles (notes.md among them) and the two one.txt
    // The articles listed first keep their places; the second "add" only appends behind them.
    QCOMPARE(all.mid(0, 4), expected);

    // Remove by file name, and by path.
    QCOMPARE(run({QStringLiteral("remove"), project, QStringLiteral("B2.txt"),
                  dir.filePath(QStringLiteral("extra/one.txt"))})
                 .exitCode,
             0);
    const QStringList left = showLines(project, QStringLiteral("--files"));
    QCOMPARE(left.size(), 7);
    QVERIFY(!left.contains(at(QStringLiteral("arts/B2.txt"))));
    QVERIFY(left.contains(at(QStringLiteral("other/one.txt"))));
}

void ProjectCommandsTest::addAndRemoveRefusals_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("inError");

    const QString arts = dir.filePath(QStringLiteral("arts"));
    // The first file exists and could be added, but one missing file refuses the whole command and
    // the list stays as it was.
    QTest::newRow("missing beside a good one")
        << QStringLiteral("add")
        << QStringList{arts + QStringLiteral("/alpha.txt"), dir.filePath(QStringLiteral("gone.txt"))}
        << QStringLiteral("gone.txt: no such file");
    QTest::newRow("folder without articles")
        << QStringLiteral("add") << QStringList{dir.filePath(QStringLiteral("empty"))}
        << QStringLiteral("holds no .txt, .md or .doc file");
    QTest::newRow("pattern without match")
        << QStringLiteral("add") << QStringList{arts + QStringLiteral("/*.rtf")} << QStringLiteral("no file matches");
    // Only the path is built here; the file in that folder is written by the test function before
    // it runs the command.
    QTest::newRow("line break in a name") << QStringLiteral("add") << QStringList{dir.filePath(QStringLiteral("odd"))}
                                          << QStringLiteral("holds a line break");
    QTest::newRow("name of two paths") << QStringLiteral("remove") << QStringList{QStringLiteral("one.txt")}
                                       << QStringLiteral("more than one listed article");
    // Zeta.txt is listed and could be removed, yet it has to stay because the other name is
    // unknown.
    QTest::newRow("not listed") << QStringLiteral("remove")
                                << QStringList{QStringLiteral("Zeta.txt"), QStringLiteral("nope.txt")}
                                << QStringLiteral("nope.txt: not in the article list");
}

void ProjectCommandsTest::addAndRemoveRefusals()
{
    QFETCH(QString, command);
    QFETCH(QStringList, arguments);
    QFETCH(QString, inError);
    writeFile(dir.filePath(QStringLiteral("odd/bad\nname.txt")), "D\nH\nB\n");
    const QString project = copyOfBase(QStringLiteral("refuse-list.prj"));
    // Lists both one.txt files and the whole of arts, which the "remove" rows depend on. The bytes
    // are read only after this, so the comparison covers the refused command alone.
    QCOMPARE(run({QStringLiteral("add"), project, dir.filePath(QStringLiteral("arts")),
                  dir.filePath(QStringLiteral("extra/one.txt")), dir.filePath(QStringLiteral("other/one.txt"))})
                 .exitCode,
             0);
    const QByteArray before = readFile(project);
    const ProgramRun r = run(QStringList{command, project} + arguments);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.errorText().contains(inError), qPrintable(r.errorText()));
    QCOMPARE(readFile(project), before);
}

void ProjectCommandsTest::restartDirectoryAsksFirst()
{
    const QString project = at(QStringLiteral("continued.prj"));
    // Works on a copy, so the fixture in the source folder is not changed by the restart.
    writeFile(project, readFile(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/project/fixtures/full.prj")));
    const QByteArray before = readFile(project);
    // Run as the program with empty standard input, so no answer can come from there. Without
    // --yes it has to stop with 1, name that option and leave the file alone.
    const ProgramRun unasked = runProgram({QStringLiteral("restart-directory"), project});
    QCOMPARE(unasked.exitCode, 1);
    QVERIFY2(unasked.errorText().contains(QLatin1String("--yes")), qPrintable(unasked.errorText()));
    QCOMPARE(readFile(project), before);

    const ProgramRun done = run({QStringLiteral("restart-directory"), project, QStringLiteral("--yes")});
    QCOMPARE(done.exitCode, 0);
    QCOMPARE(done.outputText(), QStringLiteral("The next build starts the directory pages at 5.\n"));
    const QStringList lines = showLines(project);
    for (const char* line : {"AddToLast=0", "LIndex=0", "LHeadline="}) {
        QVERIFY2(lines.contains(QLatin1String(line)), line);
    }
    // filter returns the lines that contain the text, so the check fails if even one headline
    // entry is left.
    QVERIFY(!lines.filter(QStringLiteral("HeadlineList[")).size());
    QVERIFY(lines.contains(QStringLiteral("NrArticles=2"))); // settings stay
}

void ProjectCommandsTest::showJsonAndFiles()
{
    QByteArray bytes = readFile(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/project/fixtures/full.prj"));
    // Puts a readable password into the copy to prove that "show" hides it. The line break in
    // front and the CR behind limit the match to an empty Password line, so ProxyPassword or a
    // value already present is not touched.
    bytes.replace("\nPassword=\r", "\nPassword=hunter2\r");
    const QString project = at(QStringLiteral("shown.prj"));
    writeFile(project, bytes);

    const ProgramRun json = run({QStringLiteral("show"), project, QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 0);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json.standardOutput, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(!json.standardOutput.contains("hunter2"));
    QCOMPARE(object.value(QStringLiteral("FTPPassword")).toString(), QStringLiteral("(set)"));
    QCOMPARE(object.value(QStringLiteral("FTPProxyPassword")).toString(), QString());
    // The defaults -1 here and false below are not the expected values, so a missing entry or one
    // of the wrong JSON type fails.
    QCOMPARE(object.value(QStringLiteral("NrArticles")).toInt(-1), 2);
    QCOMPARE(object.value(QStringLiteral("chkPrefix")).toBool(false), true);
    QCOMPARE(object.value(QStringLiteral("FTPPort")).toString(), QStringLiteral("2121"));
    QCOMPARE(object.value(QStringLiteral("HeadlineList")).toArray().size(), 2);

    // The same names as the text listing, and the article list as --files gives it.
    QSet<QString> textNames;
    for (const QString& line : showLines(project)) {
        // Cuts the line at the first equals sign or bracket: NrArticles=2 gives NrArticles, and
        // the numbered HeadlineList[ lines all give HeadlineList, which the set keeps once.
        textNames.insert(line.left(line.indexOf(QRegularExpression(QStringLiteral("[=\\[]")))));
    }
    QSet<QString> jsonNames;
    for (const QString& key : object.keys()) {
        // An empty list has a key in the JSON but no line in the text, so it is left out before
        // the names are compared.
        if (!object.value(key).isArray() || !object.value(key).toArray().isEmpty()) {
            jsonNames.insert(key);
        }
    }
    QCOMPARE(jsonNames, textNames);
    QStringList files;
    for (const QJsonValue& v : object.value(QStringLiteral("FilesListBox")).toArray()) {
        files.append(v.toString());
    }
    QCOMPARE(showLines(project, QStringLiteral("--files")), files);

    // Each option chooses a different form of output, so together they are refused as a wrong
    // command line.
    const ProgramRun both = run({QStringLiteral("show"), project, QStringLiteral("--json"), QStringLiteral("--files")});
    QCOMPARE(both.exitCode, 2);
}

QTEST_MAIN(ProjectCommandsTest)
#include "ProjectCommandsTest.moc"
