#include "DefineFilesDialog.h"
#include "MainWindow.h"
#include "QuestionDialog.h"
#include "SummaryDialog.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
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
    QString m_folder;
};

void ScreenshotTest::initTestCase()
{
    m_folder = qEnvironmentVariable("QUORVEL_SHOT_DIR", QDir::tempPath() + QStringLiteral("/quorvel-shots"));
    QVERIFY(QDir().mkpath(m_folder));
}

void ScreenshotTest::save(QWidget& widget, const QString& name)
{
    const QPixmap picture = widget.grab();
    QVERIFY(!picture.isNull());
    QVERIFY(picture.save(m_folder + u'/' + name + QStringLiteral(".png")));
}

void ScreenshotTest::verifyLabelsFit(QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->wordWrap() || label->text().isEmpty()) {
            continue;
        }
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(label->contentsRect().width() >= needed,
                 qPrintable(label->text() + QStringLiteral(" is cut off: ") + QString::number(needed) +
                            QStringLiteral(" > ") + QString::number(label->contentsRect().width())));
    }
}

void ScreenshotTest::pages()
{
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

    const char* names[] = {"0-my-projects", "1-my-articles", "2-settings", "3-configure-ftp", "4-go"};
    const char* buttons[] = {"btnMyProjects", "btnMyArticles", "btnSettings", "btnConfigureFTP", "btnGo"};
    for (int page = 0; page < 5; ++page) {
        window.findChild<QAbstractButton*>(QString::fromLatin1(buttons[page]))->click();
        QTest::qWait(50);
        save(window, QString::fromLatin1(names[page]));
        verifyLabelsFit(window);
    }
    window.findChild<QAbstractButton*>(QStringLiteral("btnSettings"))->click();
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("Settings"));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTest::qWait(50);
    save(window, QStringLiteral("2-settings-lower"));
    window.resize(1100, 760);
    QTest::qWait(50);
    save(window, QStringLiteral("5-go-wide"));
    window.project().Unchanged = true; // nothing to ask when it closes
}

void ScreenshotTest::dialogs()
{
    QList<SummaryRow> rows;
    for (int i = 0; i < 19; ++i) {
        rows.append({QStringLiteral("Setting number ") + QString::number(i + 1), QStringLiteral("Yes"), i % 5 == 1});
    }
    SummaryDialog summary(rows);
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
}

QTEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
