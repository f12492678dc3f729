/*
 * Checks what the Summary, overwrite, file-list and message dialogs show, and which answer each
 * way of leaving them gives. A case that needs a running modal dialog first hands whenModalShown a
 * lambda and then makes the blocking call, because the lambda has to act while that call waits.
 * Tables name a button by its object name, and an empty name stands for the close box. The file
 * dialog is replaced by a responder that stays set between tests, so the case that installs one
 * removes it at its end.
 */
#include "DefineFilesDialog.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "QuestionDialog.h"
#include "SummaryDialog.h"
#include "WindowColors.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

class DialogsTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order declared and calls a slot once for each row that its
    // _data partner adds.
    void summaryShowsRowsAndGreysInactiveOnes();
    void summaryGoAndCancel_data();
    void summaryGoAndCancel();
    void overwriteAnswers_data();
    void overwriteAnswers();
    void overwriteQuestionShowsPathLiterally();
    void enterAnswersNoToAWarning_data();
    void enterAnswersNoToAWarning();
    void fingerprintBreaksOnlyBetweenPairs();
    void defineFilesEditsTheList();
    void defineFilesKeepsEditsWhenClosedByTheCloseBox();
};

void DialogsTest::summaryShowsRowsAndGreysInactiveOnes()
{
    const QList<SummaryRow> rows = {{QStringLiteral("Use a file prefix"), QStringLiteral("No"), false},
                                    {QStringLiteral("Starting file prefix"), QStringLiteral("7"), true},
                                    {QStringLiteral("Extension of file"), QStringLiteral(".html"), false}};
    SummaryDialog form(rows);
    QCOMPARE(form.windowTitle(), QStringLiteral("Summary"));
    QTreeWidget* list = form.listView();
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Item"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Value"));
    QCOMPARE(list->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        QCOMPARE(item->text(0), rows[i].item);
        QCOMPARE(item->text(1), rows[i].value);
        // Taken from the current theme and not written as fixed colours, so the test holds
        // whichever theme is in use.
        const QColor expected = rows[i].inactive ? WindowTheme::current().inactiveRow : WindowTheme::current().text;
        QCOMPARE(item->foreground(0).color(), expected);
        QCOMPARE(item->foreground(1).color(), expected);
    }
}

void DialogsTest::summaryGoAndCancel_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("expected");
    QTest::newRow("Go!") << QStringLiteral("btnProcess") << true;
    QTest::newRow("Cancel") << QStringLiteral("btnCancel") << false;
    QTest::newRow("close box") << QString() << false;
}

void DialogsTest::summaryGoAndCancel()
{
    QFETCH(QString, button);
    QFETCH(bool, expected);
    whenModalShown([button](QWidget* dialog) {
        if (button.isEmpty()) {
            dialog->close();
        } else {
            dialog->findChild<QPushButton*>(button)->click();
        }
    });
    QCOMPARE(ShowSummary(nullptr, {{QStringLiteral("Output folder"), QStringLiteral("/tmp/site"), false}}), expected);
}

void DialogsTest::overwriteAnswers_data()
{
    // The answers are compared as plain numbers, so renumbering them breaks this table. The close
    // box gives 2, the same as skipping this one file: nothing is overwritten and nothing is
    // decided for later files.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expected");
    QTest::newRow("Overwrite Existing File") << QStringLiteral("btnOverwrite") << 1;
    QTest::newRow("Skip This File") << QStringLiteral("btnSkip") << 2;
    QTest::newRow("Overwrite All") << QStringLiteral("btnOverwriteAll") << 10;
    QTest::newRow("Skip All") << QStringLiteral("btnSkipAll") << 9;
    QTest::newRow("close box skips") << QString() << 2;
}

void DialogsTest::overwriteAnswers()
{
    QFETCH(QString, button);
    QFETCH(int, expected);
    QString caption;
    whenModalShown([button, &caption](QWidget* dialog) {
        // Copied out while the dialog exists and compared after AskOverwrite returns, when a
        // failed comparison can end the test itself and not just this lambda.
        caption = dialog->windowTitle();
        if (button.isEmpty()) {
            dialog->close();
        } else {
            dialog->findChild<QPushButton*>(button)->click();
        }
    });
    QCOMPARE(static_cast<int>(AskOverwrite(nullptr, QStringLiteral("/tmp/site/page.html"))), expected);
    QCOMPARE(caption, QStringLiteral("File Already Exists"));
}

void DialogsTest::overwriteQuestionShowsPathLiterally()
{
    // The path holds %s and %1 on purpose: text put together by printf-style formatting, or by a
    // further arg() after the path went in, would change it.
    const QString path = QStringLiteral("/tmp/100%s %1 done/page.html");
    QuestionDialog form(path);
    QCOMPARE(
        form.infoLabel()->text(),
        QStringLiteral("The file \"/tmp/100%s %1 done/page.html\" already exists. How would you like to proceed?"));
    const QStringList captions = {QStringLiteral("Overwrite Existing File"), QStringLiteral("Skip This File"),
                                  QStringLiteral("Overwrite All"), QStringLiteral("Skip All")};
    for (const QString& text : captions) {
        bool found = false;
        for (QPushButton* b : form.findChildren<QPushButton*>()) {
            found = found || b->text() == text;
        }
        QVERIFY2(found, qPrintable(text));
    }
}

void DialogsTest::defineFilesEditsTheList()
{
    FileDialogs::Request seen;
    // Plays the part of the user's choice: c.html is new, a.html is in the list already. The
    // request is kept to check that a dialog for several files was asked for.
    FileDialogs::setResponder([&seen](const FileDialogs::Request& request) {
        seen = request;
        return QStringList{QStringLiteral("/site/c.html"), QStringLiteral("/site/a.html")};
    });
    DefineFilesDialog form({QStringLiteral("/site/a.html"), QStringLiteral("/site/b.html")});
    QCOMPARE(form.windowTitle(), QStringLiteral("Define List of Files"));
    form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    QCOMPARE(seen.kind, FileDialogs::Kind::OpenFiles);
    // Appended in the order the dialog gives them; a duplicate stays.
    QCOMPARE(form.files(), (QStringList{QStringLiteral("/site/a.html"), QStringLiteral("/site/b.html"),
                                        QStringLiteral("/site/c.html"), QStringLiteral("/site/a.html")}));

    // An empty answer is a cancelled dialog; the four entries have to stay.
    FileDialogs::setResponder([](const FileDialogs::Request&) { return QStringList{}; });
    form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    QCOMPARE(form.files().size(), 4);

    // Remove Selected with nothing selected does nothing; with two lines selected removes both.
    QPushButton* removeSelected = form.findChild<QPushButton*>(QStringLiteral("Button2"));
    removeSelected->click();
    QCOMPARE(form.files().size(), 4);
    // The list is now a, b, c, a, so rows 1 and 2 are b and c and both entries of a.html remain.
    form.listBox()->item(1)->setSelected(true);
    form.listBox()->item(2)->setSelected(true);
    removeSelected->click();
    QCOMPARE(form.files(), (QStringList{QStringLiteral("/site/a.html"), QStringLiteral("/site/a.html")}));

    form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    QVERIFY(form.files().isEmpty());
    FileDialogs::setResponder({});
}

void DialogsTest::defineFilesKeepsEditsWhenClosedByTheCloseBox()
{
    DefineFilesDialog form({QStringLiteral("/site/a.html"), QStringLiteral("/site/b.html")});
    whenModalShown([](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox"));
        list->item(0)->setSelected(true);
        dialog->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        // Leaves without pressing one of the dialog's own closing buttons; the removal just made
        // must still show in files().
        dialog->close();
    });
    form.exec();
    QCOMPARE(form.files(), QStringList{QStringLiteral("/site/b.html")});
}

// Enter on a box takes its default button: No for a warning that asks (trust this certificate?), Yes
// for a plain question.
void DialogsTest::enterAnswersNoToAWarning_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("answer");
    QTest::newRow("warning") << int(MessageIcon::Warning) << int(MessageAnswer::No);
    QTest::newRow("question") << int(MessageIcon::Question) << int(MessageAnswer::Yes);
}

void DialogsTest::enterAnswersNoToAWarning()
{
    QFETCH(int, icon);
    QFETCH(int, answer);
    // The key goes to the dialog and not to a button, so the default button decides the answer.
    whenModalShown([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    const MessageAnswer given = MessageBoxes::show(nullptr, QStringLiteral("Certificate Not Trusted"),
                                                   QStringLiteral("Trust this certificate for this project?"),
                                                   MessageIcon(icon), MessageButtons::YesNo);
    QCOMPARE(int(given), answer);
}

void DialogsTest::fingerprintBreaksOnlyBetweenPairs()
{
    const QString shown = MessageBoxes::shownText(QStringLiteral("SHA-256 fingerprint:\r\nAB:CD:0e:F1\r\nTime: 10:30"));
    // A zero-width space follows a colon that stands between two pairs of characters, which lets a
    // long fingerprint wrap there. The colon after "fingerprint" (line end next) and the one after
    // "Time" (space next) get none, while 10:30 looks like two pairs and gets one. Lower case
    // counts too, as 0e shows.
    QCOMPARE(shown, QStringLiteral("SHA-256 fingerprint:\r\nAB:\u200BCD:\u200B0e:\u200BF1\r\nTime: 10:\u200B30"));
}

// Supplies main with an application object. The moc output is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
