/*
 * Checks how a project names its directory page, what a reset clears and how the window title
 * follows the project path. The naming tests are table-driven: Qt runs a _data() slot first, then
 * the test slot of the same name once per row, fetching columns by name. Each run builds its own
 * Project, so no state passes between rows or slots.
 */
#include "DirectoryNaming.h"
#include "Project.h"

#include <QDir>
#include <QTest>

class ProjectModelTest : public QObject
{
    Q_OBJECT

private slots:
    void directoryPageFileName_data();
    void directoryPageFileName();
    void updateADPage_data();
    void updateADPage();
    void resetAfterBuildStartsFresh();
    void windowTitle();
};

void ProjectModelTest::directoryPageFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("example") << "Dog Training Tips" << 3 << ".html"
                             << "dog-training-tips-3.html";
    // The number is joined with a hyphen of its own, so -2 gives two in a row.
    QTest::newRow("negative") << "Articles" << -2 << ".htm"
                              << "articles--2.htm";
    // A Unicode-aware toLower() would also change the accented capitals and fail this row; only
    // the T of Tips may change.
    QTest::newRow("only A-Z lowered") << QStringLiteral("\u00C9t\u00C9 Tips") << 1 << ".php"
                                      << QStringLiteral("\u00C9t\u00C9-tips-1.php");
    // Slash and backslash both become hyphens while the dots stay, so the result is one file name
    // and not a path.
    QTest::newRow("separators cannot leave the folder") << "../up\\x" << 1 << ".html"
                                                        << "..-up-x-1.html";
    QTest::newRow("no extension") << "A B" << 0 << ""
                                  << "a-b-0";
}

void ProjectModelTest::directoryPageFileName()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, extension);
    QFETCH(QString, fileName);
    QCOMPARE(DirectoryPageFileName(name, number, extension), fileName);
}

void ProjectModelTest::updateADPage_data()
{
    QTest::addColumn<QString>("directoryName");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("addToLast");
    QTest::addColumn<QString>("lHeadline");
    QTest::addColumn<QString>("adPage");
    const QString sep = QDir::separator();
    // Expects 1 although the test sets LIndex to 9: a fresh run ignores it. An empty target adds
    // no leading separator.
    QTest::newRow("fresh, empty name") << ""
                                       << "" << false << ""
                                       << "articles-1.html";
    QTest::newRow("fresh, title-cased name") << "my best articles"
                                             << "/out" << false << ""
                                             << "/out" + sep + "my-best-articles-1.html";
    // The target already ends in a slash, so no second one is added, and LIndex is used as it
    // stands, not increased.
    QTest::newRow("continued uses LHeadline and LIndex") << "new name"
                                                         << "/out/" << true << "Old Name"
                                                         << "/out/old-name-9.html";
    // Only the name falls back to the directory name; the number still comes from LIndex.
    QTest::newRow("continued without LHeadline") << "x y"
                                                 << "" << true << ""
                                                 << "x-y-9.html";
}

void ProjectModelTest::updateADPage()
{
    QFETCH(QString, directoryName);
    QFETCH(QString, target);
    QFETCH(bool, addToLast);
    QFETCH(QString, lHeadline);
    QFETCH(QString, adPage);
    Project p;
    p.settings.ArticleDirectoryName = directoryName;
    p.settings.TargetDirectory = target;
    p.continuation.AddToLast = addToLast;
    p.continuation.LIndex = 9;
    p.continuation.LHeadline = lHeadline;
    p.UpdateADPage();
    QCOMPARE(p.ADPage, adPage);
}

void ProjectModelTest::resetAfterBuildStartsFresh()
{
    // The values set here differ from those expected after the reset, so a field that resetToNew()
    // missed would show.
    Project p;
    p.settings.NrArticles = 5;
    p.settings.FileExtension = QStringLiteral(".php");
    p.continuation.AddToLast = true;
    p.continuation.LIndex = 4;
    p.continuation.HeadlineList = {"h"};
    p.FilesListBox = {QStringLiteral("/a.txt"), QStringLiteral("/a.txt")};
    p.Untitled = false;
    p.Unchanged = true;
    p.ProjectPath = QStringLiteral("/p.prj");
    QVERIFY(!p.startIndexEnabled());

    p.resetToNew();
    QVERIFY(p.startIndexEnabled());
    QVERIFY(p.continuation.HeadlineList.isEmpty());
    QVERIFY(p.FilesListBox.isEmpty());
    QCOMPARE(p.settings.NrArticles, 30);
    QVERIFY(p.Untitled);
    QVERIFY(!p.Unchanged);
    QVERIFY(p.ProjectPath.isEmpty());
    QCOMPARE(p.windowTitle(), QStringLiteral("Quorvel - Untitled"));
    // Nothing calls UpdateADPage() here, so resetToNew() itself must leave the page name matching
    // the default extension and number.
    QCOMPARE(p.ADPage, QStringLiteral("articles-1.html"));

    // This flag alone disables the start index, even with no continuation.
    p.settings.chkNoArticles = true;
    QVERIFY(!p.startIndexEnabled());
    QCOMPARE(ProjectSettings::clampNrArticles(0), 1);
    QCOMPARE(ProjectSettings::clampNrArticles(20000), 10000);
}

void ProjectModelTest::windowTitle()
{
    Project p;
    p.Untitled = false;
    p.ProjectPath = QDir::separator() + QStringLiteral("Sites") + QDir::separator() + QStringLiteral("My Site.prj");
    QCOMPARE(p.windowTitle(), QStringLiteral("Quorvel - My Site"));
    // Too short to hold a four-character suffix such as ".prj": the name comes out empty.
    p.ProjectPath = QStringLiteral("ab");
    QCOMPARE(p.windowTitle(), QStringLiteral("Quorvel - "));
}

QTEST_GUILESS_MAIN(ProjectModelTest)
#include "ProjectModelTest.moc"
