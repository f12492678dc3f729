/*
 * Drives a real main window and a few dialogs through chosen states and stores what each one draws
 * as a PNG. Qt Test runs initTestCase() first, which fixes the output folder that save() later
 * writes to. pages() and dialogs() then build their own widgets, show them, let the event loop run
 * so that layout settles, and hand them to save(). verifyLabelsFit() measures the labels of the
 * same live widgets, so it has to be called while the wanted page is showing.
 */
#include "DefineFilesDialog.h"
#include "MainWindow.h"
#include "QuestionDialog.h"
#include "SummaryDialog.h"
#include "SummaryRows.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// Writes a picture of every page and dialog into QUORVEL_SHOT_DIR, to be looked at by a person; checks
// only that the pictures were made and that no text label is cut off.
class ScreenshotTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pages();
    void dialogs();

private:
    void save(QWidget& widget, const QString& name);
    void verifyLabelsFit(QWidget& root);
    // Holds no trailing slash of its own; save() puts one between folder and name.
    QString m_folder;
};

void ScreenshotTest::initTestCase()
{
    m_folder = qEnvironmentVariable("QUORVEL_SHOT_DIR", QDir::tempPath() + QStringLiteral("/quorvel-shots"));
    // mkpath() also succeeds when the folder is already there, so a second run overwrites pictures
    // of the same name. A failure here keeps the other test functions from running.
    QVERIFY(QDir().mkpath(m_folder));
}

// A failed check returns from this helper only: the test is marked as failed, but its caller goes
// on to the next step.
void ScreenshotTest::save(QWidget& widget, const QString& name)
{
    // grab() has the widget paint itself and its children into a pixmap, so windows lying over it
    // do not get into the picture.
    const QPixmap picture = widget.grab();
    QVERIFY(!picture.isNull());
    QVERIFY(picture.save(m_folder + u'/' + name + QStringLiteral(".png")));
}

void ScreenshotTest::verifyLabelsFit(QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        // Labels on pages that are not showing count as hidden, which is why pages() calls this
        // once for each page. Wrapped text may take more lines, so its one-line width says
        // nothing.
        if (!label->isVisibleTo(&root) || label->wordWrap() || label->text().isEmpty()) {
            continue;
        }
        // An access key's "&" is not drawn.
        const QString shown = label->buddy() ? QString(label->text()).remove(u'&') : label->text();
        const int needed = label->fontMetrics().horizontalAdvance(shown);
        // Equal widths pass: text needing 120 px fits in 120, while 118 fails with "120 > 118".
        QVERIFY2(label->contentsRect().width() >= needed,
                 qPrintable(label->text() + QStringLiteral(" is cut off: ") + QString::number(needed) +
                            QStringLiteral(" > ") + QString::number(label->contentsRect().width())));
    }
}

void ScreenshotTest::pages()
{
    // Declared before the window, so it is destroyed after it and the articles exist as long as
    // the window does.
    QTemporaryDir articles;
    QVERIFY(articles.isValid());
    for (const char* name : {"dog-care.txt", "cat-food.txt", "horse-riding.doc"}) {
        writeFile(articles.filePath(QString::fromLatin1(name)), "Headline\r\nBody\r\n");
    }
    MainWindow window;
    window.resize(778, 665);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setArticleFolder(articles.path());
    window.project().FilesListBox = {articles.filePath(QStringLiteral("dog-care.txt"))};
    window.project().settings.FTPUseProxy = true;
    window.project().settings.TargetDirectory = QStringLiteral("/home/user/site");
    window.project().settings.ArticleDirectoryName = QStringLiteral("Dog Articles");
    window.project().UpdateADPage();
    window.showProject();
    QTest::qWait(300); // the file list fills in the background

    // The two arrays run in parallel: entry 2 clicks btnSettings and saves "2-settings". A new
    // page needs an entry in both and a higher loop bound.
    const char* names[] = {"0-my-projects", "1-my-articles", "2-settings", "3-configure-ftp", "4-go"};
    const char* buttons[] = {"btnMyProjects", "btnMyArticles", "btnSettings", "btnConfigureFTP", "btnGo"};
    for (int page = 0; page < 5; ++page) {
        window.findChild<QAbstractButton*>(QString::fromLatin1(buttons[page]))->click();
        QTest::qWait(50);
        save(window, QString::fromLatin1(names[page]));
        verifyLabelsFit(window);
    }
    // The loop ended on the Go! page, so Settings must be brought back before it is scrolled.
    window.findChild<QAbstractButton*>(QStringLiteral("btnSettings"))->click();
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("Settings"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTest::qWait(50);
    save(window, QStringLiteral("2-settings-lower"));

    // The disabled look: no directory pages, and the Go! page as a run leaves it.
    window.findChild<QCheckBox*>(QStringLiteral("chkNoArticles"))->click();
    scroll->ensureWidgetVisible(window.findChild<QWidget*>(QStringLiteral("ADPage")));
    QTest::qWait(50);
    save(window, QStringLiteral("2-settings-disabled"));
    window.findChild<QAbstractButton*>(QStringLiteral("btnConfigureFTP"))->click();
    window.findChild<QCheckBox*>(QStringLiteral("chkEnableSchedule"))->click();
    QTest::qWait(50);
    save(window, QStringLiteral("3-configure-ftp-scheduled"));
    window.findChild<QAbstractButton*>(QStringLiteral("btnGo"))->click();
    // The running look is set by hand on the widgets, with no build started.
    for (const char* name : {"btnProcess", "btnProcessAndUpload"}) {
        window.findChild<QPushButton*>(QString::fromLatin1(name))->setEnabled(false);
    }
    window.findChild<QPushButton*>(QStringLiteral("btnStop"))->show();
    window.findChild<QLabel*>(QStringLiteral("lblInfo"))->show();
    QTest::qWait(50);
    save(window, QStringLiteral("4-go-running"));
    // Resized last, because the size would carry over into any later picture.
    window.resize(1100, 760);
    QTest::qWait(50);
    save(window, QStringLiteral("5-go-wide"));
    window.project().Unchanged = true; // nothing to ask when it closes
}

void ScreenshotTest::dialogs()
{
    Project project;
    project.settings.HTMLTemplate = QStringLiteral("/home/user/templates/article-template-with-a-long-name.html");
    project.settings.TargetDirectory = QStringLiteral("/home/user/site");
    project.FilesListBox = {QStringLiteral("/home/user/articles/dog-care.txt")};
    // This and the dialogs below are opened with show(), which returns at once; exec() would wait
    // here for an answer.
    SummaryDialog summary(summaryRows(project));
    summary.show();
    QVERIFY(QTest::qWaitForWindowExposed(&summary));
    save(summary, QStringLiteral("dialog-summary"));
    verifyLabelsFit(summary);

    QuestionDialog question(QStringLiteral("/home/user/site/a-rather-long-article-page-name-for-testing.html"));
    question.show();
    QVERIFY(QTest::qWaitForWindowExposed(&question));
    save(question, QStringLiteral("dialog-question"));

    DefineFilesDialog define(
        {QStringLiteral("/home/user/site/index.html"), QStringLiteral("/home/user/site/news.html")});
    define.show();
    QVERIFY(QTest::qWaitForWindowExposed(&define));
    save(define, QStringLiteral("dialog-define-files"));

    QMessageBox message(QMessageBox::Question, QStringLiteral("Quit"),
                        QStringLiteral("A build is running. Stop it and close?"), QMessageBox::Yes | QMessageBox::No);
    message.show();
    QVERIFY(QTest::qWaitForWindowExposed(&message));
    save(message, QStringLiteral("dialog-message"));
}

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
