/*
 * Drives the real main window through its controls, found by object name, and checks the project,
 * the dialogs asked for and the files left on disk. Message boxes and file dialogs go to
 * responders that init installs afresh and cleanup removes, so no test waits for a person. Builds,
 * uploads and connection tests run beside the window: a test starts one with a click, arms
 * whenModalShown beforehand if the run will ask something, and then polls isWorking while the
 * event loop turns. The project's Unchanged flag decides whether closing asks to save, so tests
 * set it to true before an edit to see the edit clear it, and again when they are done.
 */
#include "MainWindow.h"

#include "ConnectionTestHost.h"
#include "FileDialogs.h"
#include "FtpTestServer.h"
#include "ImageButton.h"
#include "MessageBoxes.h"
#include "ModalHelper.h"
#include "PathEdit.h"
#include "ProjectFile.h"
#include "QuorvelApplication.h"
#include "RecordingHost.h"
#include "SchedulingTimer.h"
#include "TestFiles.h"
#include "WindowColors.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeView>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// Records every message box and answers with a fixed answer.
struct MessageLog
{
    // In the order shown, so a test can look at the first, the last or the number of boxes.
    QList<MessageBoxes::Message> shown;
    // Given to boxes that offer a choice; a box with only OK is answered Ok whatever stands here.
    MessageAnswer answer = MessageAnswer::No;
    bool allOnWindowThread = true; // every message was shown by the window's thread

    // The responder keeps a pointer to this log, so the log must stay where it is until cleanup
    // removes the responder.
    void install()
    {
        MessageBoxes::setResponder([this](const MessageBoxes::Message& m) {
            shown.append(m);
            // Once false it stays false: a single box shown from a worker thread is remembered
            // however many correct ones follow.
            allOnWindowThread = allOnWindowThread && QThread::currentThread() == qApp->thread();
            return m.buttons == MessageButtons::Ok ? MessageAnswer::Ok : answer;
        });
    }
};

// Records every file dialog and answers with the next prepared paths (empty: cancelled).
struct FileDialogLog
{
    QList<FileDialogs::Request> requests;
    // One inner list for each dialog expected, used up from the front: {{path}} is a single dialog
    // that returns a single path.
    QList<QStringList> answers;

    void install()
    {
        FileDialogs::setResponder([this](const FileDialogs::Request& r) {
            requests.append(r);
            // With nothing prepared the dialog counts as cancelled, so a test that sets no answers
            // tests the cancel path.
            return answers.isEmpty() ? QStringList{} : answers.takeFirst();
        });
    }
};

// Finds a control at any depth by object name and type. A missing name or a wrong type ends the
// program with the name, so callers use the result without a null check.
template <typename T> T* child(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        qFatal("no control %s", name);
    }
    return found;
}

// An object whose event handler throws, as a faulty slot would.
class Thrower : public QObject
{
public:
    bool event(QEvent* e) override
    {
        // Only the User event throws; the others take the normal way, so the object can be created
        // and destroyed as usual.
        if (e->type() == QEvent::User) {
            throw std::runtime_error("boom");
        }
        return QObject::event(e);
    }
};

// Reads one setting of the project, for a table of controls and the settings they write.
using SettingValue = QVariant (*)(const ProjectSettings&);

// Makes one edit in a control, as a user would, and returns the value the control then shows.
QVariant editControl(QWidget* control)
{
    // Has to come first: a PathEdit is edited through the line edit inside it, which the next
    // branch then handles.
    if (auto* path = qobject_cast<PathEdit*>(control)) {
        control = path->lineEdit();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // Adding to the text gives a value that differs from the one shown, which is what makes
        // the control report a change.
        edit->setText(edit->text() + QStringLiteral("x"));
        return edit->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setAutoExclusive(false); // a checked radio button can then be cleared, too
        button->setChecked(!button->isChecked());
        return button->isChecked();
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        // At the maximum a step up would be clamped to the same value and no change would be
        // reported, so it steps down there.
        spin->setValue(spin->value() == spin->maximum() ? spin->value() - 1 : spin->value() + 1);
        return spin->value();
    }
    auto* combo = qobject_cast<QComboBox*>(control);
    // An editable box is compared by its text, a fixed one by its index. With three entries the
    // fixed one goes 0, 1, 2 and back to 0.
    if (combo && combo->isEditable()) {
        combo->setEditText(combo->currentText() + QStringLiteral("x"));
        return combo->currentText();
    }
    if (combo) {
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        return combo->currentIndex();
    }
    // An invalid value tells the caller that the control is of a kind not handled here;
    // editsWriteTheirSettingBack fails on it.
    return {};
}

} // namespace

// Lets a table column hold the function pointer. The macro has to stand outside any namespace,
// hence after the unnamed one has closed.
Q_DECLARE_METATYPE(SettingValue)

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, and for each row of a table,
    // so rows do not see one another's messages.
    void init();
    void cleanup();

    void startsOnMyProjects();
    void sftpGreysWhatDoesNotApply();
    void navigation_data();
    void navigation();
    void closingAsksToSave();
    void closingWithoutChangesAsksNothing();
    void newAsksFirst_data();
    void newAsksFirst();
    void saveAsOpenAndSave();
    void openCancelledKeepsProject();
    void editsWriteTheirSettingBack_data();
    void editsWriteTheirSettingBack();
    void enablingRules_data();
    void enablingRules();
    void proxyGroupAndScheduleCaption();
    void quoteRemoval_data();
    void quoteRemoval();
    void adPageFollowsTargetAndStartIndex();
    void articleListAddRemoveEmpty();
    void defineFilesButtonReplacesList();
    void buildFromGoPage();
    void connectionTestReportsFailure();
    void scheduledStartClosesWithoutQuestions();
    void placementIsStoredAndRestored();
    void unhandledExceptionsAreDiscarded();
    void stopOrCloseDuringBuild_data();
    void stopOrCloseDuringBuild();
    void failedUploadLeavesTheProjectAsBefore();
    void scheduleControlsOnFtpPage();
    void disabledControlsLookDisabled();
    void articlesPerPageIsClamped_data();
    void articlesPerPageIsClamped();
    void tabOrderFollowsLayout_data();
    void tabOrderFollowsLayout();
    void placementFitsOntoScreen_data();
    void placementFitsOntoScreen();
    void projectDialogsStartWhereTheUserWas();
    void uploadAgainSendsTheFolderWithoutBuilding();
    void hangingConnectionTestIsLetGo_data();
    void hangingConnectionTestIsLetGo();
    void schedulingOffersTheTimer_data();
    void schedulingOffersTheTimer();

private:
    // Members and not locals, because the installed responders point at them for the whole of a
    // test.
    MessageLog m_messages;
    FileDialogLog m_files;
};

void MainWindowTest::init()
{
    // Assigning an empty log clears the old records and the answer but keeps the object in place,
    // so the pointer the responder takes in install is good for the whole test.
    m_messages = MessageLog{};
    m_files = FileDialogLog{};
    m_messages.install();
    m_files.install();
}

void MainWindowTest::cleanup()
{
    // Runs after a failed test as well, so answers prepared for one test do not reach the next.
    MessageBoxes::setResponder({});
    FileDialogs::setResponder({});
}

void MainWindowTest::startsOnMyProjects()
{
    MainWindow window;
    QCOMPARE(window.currentPage(), int(MainWindow::MyProjects));
    QCOMPARE(child<QLabel>(window, "lblText")->text(), QStringLiteral("My Projects"));
    QCOMPARE(child<QLabel>(window, "lblStatusTitle")->text(), QStringLiteral("Welcome to Quorvel"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Quorvel - Untitled"));
    QVERIFY(child<ImageButton>(window, "btnMyProjects")->isChecked());
    // The capital "And" belongs to the caption a window starts with. Toggling the schedule or
    // making a new project sets the one with a small "and", so the two texts are compared exactly
    // in their tests.
    QCOMPARE(child<QPushButton>(window, "btnProcessAndUpload")->text(),
             QStringLiteral("Process And Upload All Files Now!"));
    QVERIFY(!child<QCheckBox>(window, "chkAutoIncrease")->isEnabled());
    QVERIFY(!child<QLineEdit>(window, "ADPage")->isEnabled());
    QVERIFY(child<QLineEdit>(window, "ADPage")->isReadOnly());
    QVERIFY(!child<QCheckBox>(window, "chkEnableSchedule")->isHidden());
    QVERIFY(!child<QComboBox>(window, "comboUploadFrequency")->isEnabled());
    // The window is not shown here, so isVisible would be false for every control. isVisibleTo
    // asks whether the button would appear if the window did.
    QVERIFY(!child<QPushButton>(window, "btnStop")->isVisibleTo(&window));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(!child<QGroupBox>(window, "ProxyGroup")->isVisibleTo(&window));
    // A fresh project counts as changed, which is why closing an untouched window asks to save.
    // With the flag set to true a close has nothing to ask.
    QVERIFY(!window.project().Unchanged);
    window.project().Unchanged = true;
}

// Choosing SFTP greys the proxy and FTP's encryption with the reason beside them, opens the key fields
// and moves a port field still at FTP's 21 to SSH's 22 (and back).
void MainWindowTest::sftpGreysWhatDoesNotApply()
{
    MainWindow window;
    auto* protocol = child<QComboBox>(window, "Protocol");
    QVERIFY(!child<QLineEdit>(window, "PrivateKeyFile")->isEnabled());
    QVERIFY(child<QLabel>(window, "lblProtocolNote")->isHidden());
    // The value serves as the index in the box and as the number stored in the setting, so the
    // order of the entries matters.
    protocol->setCurrentIndex(ProtocolSftp);
    QCOMPARE(window.project().settings.Protocol, ProtocolSftp);
    // Nobody typed a port: the field still held 21 and followed the protocol.
    QCOMPARE(window.project().settings.FTPPort, QStringLiteral("22"));
    QVERIFY(!child<QCheckBox>(window, "FTPUseProxy")->isEnabled());
    QVERIFY(!child<QComboBox>(window, "FTPEncryption")->isEnabled());
    QVERIFY(child<QLineEdit>(window, "PrivateKeyFile")->isEnabled());
    QVERIFY(!child<QLabel>(window, "lblProtocolNote")->isHidden());
    // The field was greyed at the start; now that it is open, its text must reach the project as
    // well.
    child<QLineEdit>(window, "PrivateKeyFile")->setText(QStringLiteral("/keys/id_ed25519"));
    QCOMPARE(window.project().settings.PrivateKeyFile, QStringLiteral("/keys/id_ed25519"));
    // Index 0 is FTP. The port still holds SSH's 22, so it goes back to 21.
    protocol->setCurrentIndex(0);
    QCOMPARE(window.project().settings.FTPPort, QStringLiteral("21"));
    QVERIFY(child<QCheckBox>(window, "FTPUseProxy")->isEnabled());
    window.project().Unchanged = true;
}

void MainWindowTest::navigation_data()
{
    // A page can be reached from its button and from its label, so the rows use both. statusStart
    // holds just the beginning of the panel's text; the rest may be reworded without touching this
    // table.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("statusTitle");
    QTest::addColumn<QString>("statusStart");
    QTest::newRow("My Articles button") << "btnMyArticles" << 1 << "My Articles"
                                        << "Select and configure article settings"
                                        << "Configure your articles for the project";
    QTest::newRow("Settings label") << "lblSettings" << 2 << "Settings"
                                    << "Configure program settings"
                                    << "Change your settings and specify";
    QTest::newRow("Configure FTP button") << "btnConfigureFTP" << 3 << "Configure FTP"
                                          << "Change your FTP server and information"
                                          << "Modify your FTP server information";
    QTest::newRow("Go! label") << "lblGo" << 4 << "Go!"
                               << "Start building websites!"
                               << "Begin building your content!";
    QTest::newRow("My Projects label") << "lblMyProjects" << 0 << "My Projects"
                                       << "Welcome to Quorvel"
                                       << "In this screen you can choose";
}

void MainWindowTest::navigation()
{
    QFETCH(QString, control);
    QFETCH(int, page);
    QFETCH(QString, heading);
    QFETCH(QString, statusTitle);
    QFETCH(QString, statusStart);
    MainWindow window;
    window.show();
    // The mouse click further down is sent to a position in a control, so the window is on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Start elsewhere, so that every row is a real change of page.
    child<QAbstractButton>(window, page == 3 ? "btnGo" : "btnConfigureFTP")->click();
    QWidget* target = window.findChild<QWidget*>(control);
    QVERIFY(target);
    // Sent as a mouse event because the target may be a label, which has no click() to call.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QCOMPARE(window.currentPage(), page);
    QCOMPARE(child<QLabel>(window, "lblText")->text(), heading);
    QCOMPARE(child<QLabel>(window, "lblStatusTitle")->text(), statusTitle);
    QVERIFY(child<QLabel>(window, "lblStatus")->text().startsWith(statusStart));

    // Both arrays are in the order of the page numbers, so index i is page i. A page added or
    // moved has to change at the same place in both.
    const char* buttons[] = {"btnMyProjects", "btnMyArticles", "btnSettings", "btnConfigureFTP", "btnGo"};
    const char* labels[] = {"lblMyProjects", "lblMyArticles", "lblSettings", "lblConfigureFTP", "lblGo"};
    for (int i = 0; i < 5; ++i) {
        // Exactly one button may be down and exactly one label may carry the heading colour;
        // checking all five catches a previous page left marked.
        QCOMPARE(child<ImageButton>(window, buttons[i])->isChecked(), i == page);
        const QColor expected = i == page ? WindowTheme::current().heading : WindowTheme::current().otherPage;
        QCOMPARE(child<QLabel>(window, labels[i])->palette().color(QPalette::WindowText), expected);
    }

    // The shown page's button again: nothing changes.
    child<QLabel>(window, "lblText")->setText(QStringLiteral("marker"));
    // The heading now reads "marker", a text the window would overwrite if it set up the page
    // again. Finding it untouched shows that a click on the current page is ignored.
    child<QAbstractButton>(window, buttons[page])->click();
    QCOMPARE(window.currentPage(), page);
    QCOMPARE(child<QLabel>(window, "lblText")->text(), QStringLiteral("marker"));
    window.project().Unchanged = true;
}

void MainWindowTest::closingAsksToSave()
{
    MainWindow window;
    window.show();
    // No path is prepared in m_files, so the Save As dialog that Yes opens is answered as
    // cancelled.
    m_messages.answer = MessageAnswer::Yes;
    QVERIFY(window.close()); // Yes opens Save As; its cancel saves nothing and the window still closes
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown[0].title, QStringLiteral("Quit"));
    QCOMPARE(m_messages.shown[0].text, QStringLiteral("Would you like to save the current project?"));
    QCOMPARE(m_messages.shown[0].buttons, MessageButtons::YesNo);
    QCOMPARE(m_files.requests.size(), 1);
    QCOMPARE(m_files.requests[0].title, QStringLiteral("Save Project"));
    QVERIFY(!window.isVisible());
}

void MainWindowTest::closingWithoutChangesAsksNothing()
{
    MainWindow window;
    window.show();
    // The only difference from closingAsksToSave, so the flag alone accounts for the missing
    // question.
    window.project().Unchanged = true;
    QVERIFY(window.close());
    QVERIFY(m_messages.shown.isEmpty());
}

void MainWindowTest::newAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes resets") << true;
    QTest::newRow("No keeps") << false;
}

void MainWindowTest::newAsksFirst()
{
    QFETCH(bool, yes);
    MainWindow window;
    // Written straight into the project, which does not reach the controls by itself; showProject
    // below fills them.
    window.project().FilesListBox = {QStringLiteral("/a.txt")};
    window.project().settings.ArticleDirectoryName = QStringLiteral("Dogs");
    window.project().settings.chkNoArticles = true;
    window.project().continuation.AddToLast = true;
    // Set before showProject on purpose. The No row finds it still true at the end, so filling the
    // controls must not count as an edit.
    window.project().Unchanged = true;
    window.showProject();
    m_messages.answer = yes ? MessageAnswer::Yes : MessageAnswer::No;
    child<QPushButton>(window, "btnNew")->click();
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown[0].title, QStringLiteral("New Project"));
    QCOMPARE(m_messages.shown[0].text, QStringLiteral("Are you sure you want to create a new project? Any changes "
                                                      "done to the current project will be lost."));
    auto* name = child<QLineEdit>(window, "ArticleDirectoryName");
    if (yes) {
        // The project held "Dogs" and one file; both must be gone from the controls and not just
        // from the project behind them.
        QVERIFY(name->text().isEmpty());
        QCOMPARE(child<QListWidget>(window, "FilesListBox")->count(), 0);
        QVERIFY(!window.project().Unchanged);
        QVERIFY(window.project().Untitled);
        // A new project clears AddToLast, so the starting index is editable again.
        QVERIFY(child<QSpinBox>(window, "StartIndex")->isEnabled());
        // The old project had chkNoArticles set, which greys this field. The reset has to clear
        // the setting and run the enabling rule again.
        QVERIFY(name->isEnabled());
        QCOMPARE(child<QPushButton>(window, "btnProcessAndUpload")->text(),
                 QStringLiteral("Process and Upload All Files Now!"));
    } else {
        QCOMPARE(name->text(), QStringLiteral("Dogs"));
        QCOMPARE(child<QListWidget>(window, "FilesListBox")->count(), 1);
        QVERIFY(window.project().Unchanged);
    }
    window.project().Unchanged = true;
}

void MainWindowTest::saveAsOpenAndSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Typed without an extension, so the file expected on disk is "My Site.prj" while the window
    // title shows the name without it.
    const QString typed = dir.filePath(QStringLiteral("My Site"));
    const QString saved = typed + QStringLiteral(".prj");

    MainWindow window;
    child<QLineEdit>(window, "ArticleDirectoryName")->setText(QStringLiteral("Dog Articles"));
    child<QCheckBox>(window, "chkPrefix")->click();
    child<QLineEdit>(window, "FTPHostname")->setText(QStringLiteral("ftp.example.org"));

    // Save while untitled asks for a name; the extension is added.
    m_files.answers = {{typed}};
    child<QPushButton>(window, "btnSave")->click();
    QCOMPARE(m_files.requests.size(), 1);
    QCOMPARE(m_files.requests[0].kind, FileDialogs::Kind::SaveFile);
    QCOMPARE(m_files.requests[0].title, QStringLiteral("Save Project"));
    QCOMPARE(m_files.requests[0].filter, QStringLiteral("Projects (*.prj)"));
    QVERIFY(QFile::exists(saved));
    QCOMPARE(window.windowTitle(), QStringLiteral("Quorvel - My Site"));
    QVERIFY(window.project().Unchanged);
    QVERIFY(!window.project().Untitled);

    // Save of a titled project writes to its file without a dialog.
    child<QLineEdit>(window, "MetaDescription")->setText(QStringLiteral("All about dogs"));
    QVERIFY(!window.project().Unchanged);
    // The number of file dialogs stays at one afterwards: the first Save gave the project its
    // path, and this one goes straight to that file.
    child<QPushButton>(window, "btnSave")->click();
    QCOMPARE(m_files.requests.size(), 1);
    QVERIFY(window.project().Unchanged);

    // A new window opens it and shows every value.
    MainWindow other;
    // Prepared before the click because the dialog is answered during it. The file read is the one
    // the first window wrote, so this checks saving and loading together.
    m_files.answers = {{saved}};
    child<QPushButton>(other, "btnLoad")->click();
    QCOMPARE(m_files.requests.last().title, QStringLiteral("Open Project"));
    QCOMPARE(m_files.requests.last().kind, FileDialogs::Kind::OpenFile);
    QCOMPARE(child<QLineEdit>(other, "ArticleDirectoryName")->text(), QStringLiteral("Dog Articles"));
    QCOMPARE(child<QLineEdit>(other, "MetaDescription")->text(), QStringLiteral("All about dogs"));
    QCOMPARE(child<QLineEdit>(other, "FTPHostname")->text(), QStringLiteral("ftp.example.org"));
    QVERIFY(child<QCheckBox>(other, "chkPrefix")->isChecked());
    // Its state is not a stored value: it follows from chkPrefix, so the enabling rule must have
    // run after the load.
    QVERIFY(child<QCheckBox>(other, "chkAutoIncrease")->isEnabled());
    // Filling the controls from the file must not leave the project marked as changed.
    QVERIFY(other.project().Unchanged);
    QCOMPARE(other.windowTitle(), QStringLiteral("Quorvel - My Site"));

    // Save As to another name.
    const QString copy = dir.filePath(QStringLiteral("copy.prj"));
    // Save As asks even though the project has a file, and the title follows the new name.
    m_files.answers = {{copy}};
    child<QPushButton>(other, "btnSaveAs")->click();
    QVERIFY(QFile::exists(copy));
    QCOMPARE(other.windowTitle(), QStringLiteral("Quorvel - copy"));
}

void MainWindowTest::openCancelledKeepsProject()
{
    MainWindow window;
    child<QLineEdit>(window, "ArticleDirectoryName")->setText(QStringLiteral("Unsaved"));
    child<QPushButton>(window, "btnLoad")->click(); // the responder cancels
    QCOMPARE(m_files.requests.size(), 1);
    QCOMPARE(child<QLineEdit>(window, "ArticleDirectoryName")->text(), QStringLiteral("Unsaved"));
    // The control and the project are checked apart, since a reset done before the dialog was
    // answered could clear one and leave the other.
    QCOMPARE(window.project().settings.ArticleDirectoryName, QStringLiteral("Unsaved"));
    QVERIFY(!window.project().Unchanged);
    QVERIFY(m_messages.shown.isEmpty());
    window.project().Unchanged = true;
}

void MainWindowTest::editsWriteTheirSettingBack_data()
{
    QTest::addColumn<SettingValue>("setting");
// The name does three jobs: it is the row's label, by which the test finds the control, the object
// name of that control, and the setting read back. A lambda that captures nothing converts to the
// plain function pointer the column holds.
#define ROW(name) QTest::newRow(#name) << SettingValue([](const ProjectSettings& s) { return QVariant(s.name); })
    ROW(HTMLTemplate);
    // Written out because the names differ here: the control ArticleTemplate stores its text in
    // DirectoryTemplate.
    QTest::newRow("ArticleTemplate") << SettingValue(
        [](const ProjectSettings& s) { return QVariant(s.DirectoryTemplate); });
    ROW(LinkToAD);
    ROW(ArticleDirectoryName);
    ROW(MetaDescription);
    ROW(TargetDirectory);
    ROW(FTPHostname);
    ROW(FTPPort);
    ROW(FTPUsername);
    ROW(FTPPassword);
    ROW(FTPDirectory);
    ROW(FTPProxyHostname);
    ROW(FTPProxyPort);
    ROW(FTPProxyUsername);
    ROW(FTPProxyPassword);
    ROW(chkPrefix);
    ROW(chkNoArticles);
    ROW(chkIncludeDescription);
    ROW(chkAutoIncrease);
    ROW(chkABold);
    ROW(chkAItalic);
    ROW(chkHItalic);
    ROW(chkMakeURLs);
    ROW(chkNoDescription);
    ROW(chkUseFRESH);
    ROW(chkLinkToAD);
    ROW(FTPPassive);
    ROW(chkUseADPN);
    ROW(chkUseHD);
    ROW(radioDash);
    ROW(FTPUseProxy);
    ROW(chkEnableSchedule);
    ROW(StartIndex);
    ROW(Prefix);
    ROW(NrArticles);
    ROW(FileExtension);
    ROW(FTPProxyType);
    ROW(comboUploadFrequency);
    ROW(SiteAddress);
    ROW(FeedEntries);
    ROW(FTPEncryption);
    ROW(FTPConnections);
#undef ROW
}

// Each control writes its own setting (the row's name) back to the project and marks it changed.
void MainWindowTest::editsWriteTheirSettingBack()
{
    QFETCH(SettingValue, setting);
    MainWindow window;
    // Looked up as a plain QWidget because the rows cover line edits, check boxes, radio buttons,
    // spin boxes and combo boxes; editControl sorts out which it is.
    QWidget* control = child<QWidget>(window, QTest::currentDataTag());
    // Some controls start greyed, chkAutoIncrease and comboUploadFrequency among them, and a user
    // could edit them only once they are enabled.
    control->setEnabled(true);
    window.project().Unchanged = true;
    // The value is read back after the edit, so a control that adjusts its input is compared by
    // what it ends up showing and not by what was put in.
    const QVariant shown = editControl(control);
    QVERIFY(shown.isValid());
    QCOMPARE(setting(window.project().settings), shown);
    QVERIFY(!window.project().Unchanged);
    window.project().Unchanged = true;
}

void MainWindowTest::enablingRules_data()
{
    // Each row gives the three inputs of the rules; the expected states are worked out from them
    // in the test, so a row needs no list of results.
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<bool>("noArticles");
    QTest::addColumn<bool>("addToLast");
    QTest::newRow("defaults") << false << false << false;
    QTest::newRow("prefix") << true << false << false;
    QTest::newRow("no directory pages") << false << true << false;
    QTest::newRow("continued build") << false << false << true;
    QTest::newRow("continued, no directory pages") << true << true << true;
}

void MainWindowTest::enablingRules()
{
    QFETCH(bool, prefix);
    QFETCH(bool, noArticles);
    QFETCH(bool, addToLast);
    MainWindow window;
    // What an earlier build left and the auto-increase mark are set in the project and shown. The
    // prefix and directory-page switches are clicked further down, because the rules under test
    // hang on those clicks.
    window.project().continuation.AddToLast = addToLast;
    window.project().settings.chkAutoIncrease = true;
    window.showProject();
    window.project().Unchanged = true;
    if (prefix) {
        QTest::mouseClick(child<QCheckBox>(window, "chkPrefix"), Qt::LeftButton);
        QVERIFY(!window.project().Unchanged);
    }
    if (noArticles) {
        // Set back so that this click is judged alone; in the last row the prefix click has
        // cleared the flag already.
        window.project().Unchanged = true;
        child<QCheckBox>(window, "chkNoArticles")->click();
        QVERIFY(!window.project().Unchanged);
    }
    QCOMPARE(window.project().settings.chkPrefix, prefix);
    QCOMPARE(window.project().settings.chkNoArticles, noArticles);

    auto* autoIncrease = child<QCheckBox>(window, "chkAutoIncrease");
    // Follows the prefix switch and nothing else, so the row "no directory pages" still expects it
    // greyed.
    QCOMPARE(autoIncrease->isEnabled(), prefix);
    QVERIFY(autoIncrease->isChecked()); // the rule never changes the check mark
    for (const char* name : {"ArticleTemplate", "ArticleDirectoryName", "MetaDescription", "chkIncludeDescription",
                             "ADPage", "lblADPage", "NrArticles", "lblNrArticles"}) {
        QVERIFY2(window.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled() == !noArticles, name);
    }
    // Two conditions at once: directory pages are wanted and no earlier build is being continued.
    // For "continued build" this gives true && false, so the index is locked although the other
    // directory fields stay open.
    QCOMPARE(child<QSpinBox>(window, "StartIndex")->isEnabled(), !noArticles && !addToLast);
    QCOMPARE(child<QLabel>(window, "lblStartIndex")->isEnabled(), !noArticles && !addToLast);
    // Left alone by the directory rule.
    for (const char* name : {"HTMLTemplate", "LinkToAD", "chkLinkToAD", "chkUseADPN", "chkUseHD", "chkUseFRESH"}) {
        QVERIFY2(window.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(), name);
    }

    if (noArticles) {
        // chkIncludeDescription runs the same rule; turn the directory pages back on through it.
        window.project().settings.chkNoArticles = false;
        window.project().Unchanged = true;
        // The rule has greyed this box, and click() does nothing on a disabled button. The setting
        // above was changed behind the controls' back, so nothing is re-enabled until this click
        // runs the rule.
        child<QCheckBox>(window, "chkIncludeDescription")->setEnabled(true);
        child<QCheckBox>(window, "chkIncludeDescription")->click();
        QVERIFY(child<QLineEdit>(window, "ArticleDirectoryName")->isEnabled());
        // In the last row AddToLast is still set, so the index stays locked even with directory
        // pages back on.
        QCOMPARE(child<QSpinBox>(window, "StartIndex")->isEnabled(), !addToLast);
        QVERIFY(!window.project().Unchanged);
    }
    window.project().Unchanged = true;
}

void MainWindowTest::proxyGroupAndScheduleCaption()
{
    MainWindow window;
    window.show();
    child<QCheckBox>(window, "FTPUseProxy")->click();
    QVERIFY(window.project().settings.FTPUseProxy);
    // The FTP page is not the current one, so the group is not visible either way. isHidden
    // reports just whether the group itself was hidden.
    QVERIFY(!child<QGroupBox>(window, "ProxyGroup")->isHidden());
    child<QCheckBox>(window, "FTPUseProxy")->click();
    QVERIFY(child<QGroupBox>(window, "ProxyGroup")->isHidden());

    auto* schedule = child<QCheckBox>(window, "chkEnableSchedule");
    auto* button = child<QPushButton>(window, "btnProcessAndUpload");
    // The caption and the frequency box follow the same switch, so both are checked after turning
    // it on and again after turning it off.
    schedule->click();
    QCOMPARE(button->text(), QStringLiteral("Process and Schedule All Files Now!"));
    QVERIFY(child<QComboBox>(window, "comboUploadFrequency")->isEnabled());
    schedule->click();
    QCOMPARE(button->text(), QStringLiteral("Process and Upload All Files Now!"));
    QVERIFY(!child<QLabel>(window, "lblUploadFrequency")->isEnabled());
    window.project().Unchanged = true;
}

void MainWindowTest::quoteRemoval_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // A quote is taken from each end on its own, so a pair is not required, and a field with
    // nothing but a quote becomes empty. Quotes inside the path belong to it and stay.
    QTest::newRow("both ends") << "HTMLTemplate"
                               << "\"/my docs/t.html\""
                               << "/my docs/t.html";
    QTest::newRow("leading only") << "ArticleTemplate"
                                  << "\"/my docs/t.html"
                                  << "/my docs/t.html";
    QTest::newRow("trailing only") << "LinkToAD"
                                   << "/site/index.html\""
                                   << "/site/index.html";
    QTest::newRow("single quote") << "HTMLTemplate"
                                  << "\""
                                  << "";
    QTest::newRow("inner quotes stay") << "LinkToAD"
                                       << "/a\"b/c"
                                       << "/a\"b/c";
}

void MainWindowTest::quoteRemoval()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    MainWindow window;
    window.project().Unchanged = true;
    auto* edit = window.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // Setting the text is enough to trigger the removal; the field is not left and no key is
    // pressed.
    edit->setText(typed);
    QCOMPARE(edit->text(), expected);
    const ProjectSettings& s = window.project().settings;
    // The stored value is checked as well as the shown one: the raw text with its quotes must not
    // be what ends up in the project.
    const QString stored = field == u"HTMLTemplate"      ? s.HTMLTemplate
                           : field == u"ArticleTemplate" ? s.DirectoryTemplate
                                                         : s.LinkToAD;
    QCOMPARE(stored, expected);
    QVERIFY(!window.project().Unchanged);
    window.project().Unchanged = true;
}

void MainWindowTest::adPageFollowsTargetAndStartIndex()
{
    MainWindow window;
    auto* adPage = child<QLineEdit>(window, "ADPage");
    // The page's path is made from the directory name, the target folder and the starting index,
    // so the first two are filled in before it is read.
    child<QLineEdit>(window, "ArticleDirectoryName")->setText(QStringLiteral("Dog Care"));
    child<QLineEdit>(window, "TargetDirectory")->setText(QStringLiteral("/srv/site"));
    QVERIFY(adPage->text().startsWith(QStringLiteral("/srv/site/")));
    QCOMPARE(adPage->text(), window.project().ADPage);
    const QString before = adPage->text();
    child<QSpinBox>(window, "StartIndex")->setValue(7);
    QVERIFY(adPage->text() != before);
    // Neither "Dog Care" nor "/srv/site" contains a 7, so the digit can only come from the
    // starting index.
    QVERIFY(adPage->text().contains(u'7'));
    const QString withSeven = adPage->text();
    // Cleared again so that the next edit shows its own effect: the number of articles per page
    // marks the project as changed but has no part in the path.
    window.project().Unchanged = true;
    child<QSpinBox>(window, "NrArticles")->setValue(12);
    QCOMPARE(window.project().settings.NrArticles, 12);
    QVERIFY(!window.project().Unchanged);
    QCOMPARE(adPage->text(), withSeven);
    window.project().Unchanged = true;
}

void MainWindowTest::articleListAddRemoveEmpty()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The extension of the last name is in capitals, so the check that keeps project files out of
    // the articles must ignore case.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "site.PRJ"}) {
        writeFile(dir.filePath(QString::fromLatin1(name)), "Headline\r\nBody\r\n");
    }
    MainWindow window;
    window.setArticleFolder(dir.path());
    auto* shellList = child<QTreeView>(window, "ShellListView");
    auto* model = qobject_cast<QFileSystemModel*>(shellList->model());
    // QFileSystemModel reads a folder on its own thread, so the rows appear some time after
    // setArticleFolder and have to be waited for. The project file is listed too, which makes
    // four.
    QTRY_COMPARE(model->rowCount(shellList->rootIndex()), 4);
    // The list is sorted by name once the folder is read.
    QTRY_COMPARE(model->index(0, 0, shellList->rootIndex()).data().toString(), QStringLiteral("a.txt"));
    // Adds whole rows to the selection one by one and leaves earlier ones selected, as Ctrl+click
    // does.
    auto select = [&](const QStringList& names) {
        for (const QString& name : names) {
            shellList->selectionModel()->select(model->index(dir.filePath(name)),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    };
    auto* add = child<QPushButton>(window, "btnAddToList");
    auto* list = child<QListWidget>(window, "FilesListBox");

    // Nothing selected: nothing changes.
    window.project().Unchanged = true;
    add->click();
    QCOMPARE(list->count(), 0);
    QVERIFY(window.project().Unchanged);

    // Two files, in list order (a project file among the selected is no article); the selection is
    // cleared.
    select({QStringLiteral("c.txt"), QStringLiteral("site.PRJ"), QStringLiteral("a.txt")});
    add->click();
    // The project stores paths with the platform's separators, so the expected paths are converted
    // the same way.
    const QString a = QDir::toNativeSeparators(dir.filePath(QStringLiteral("a.txt")));
    const QString c = QDir::toNativeSeparators(dir.filePath(QStringLiteral("c.txt")));
    // c.txt was selected first, yet a.txt comes first: the order of the list on screen counts, not
    // the order of selecting.
    QCOMPARE(window.project().FilesListBox, (QStringList{a, c}));
    QCOMPARE(list->count(), 2);
    QVERIFY(!shellList->selectionModel()->hasSelection());
    QVERIFY(!window.project().Unchanged);

    // The same file again gives a second entry.
    select({QStringLiteral("a.txt")});
    add->click();
    QCOMPARE(window.project().FilesListBox, (QStringList{a, c, a}));

    // A selected file that has gone since adds nothing but still marks the project as changed.
    select({QStringLiteral("b.txt")});
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("b.txt"))));
    // Set after the selection and the removal of the file, so that the flag tells of the click
    // alone.
    window.project().Unchanged = true;
    add->click();
    QCOMPARE(window.project().FilesListBox.size(), 3);
    QVERIFY(!window.project().Unchanged);

    // Two neighbouring entries selected: both go.
    list->item(0)->setSelected(true);
    // The entries are a, c, a. Taking out rows 0 and 1 must leave the last a; a loop that removed
    // row 0 and then went on to row 1 would hit the wrong entry, because the rest has moved up.
    list->item(1)->setSelected(true);
    child<QPushButton>(window, "btnRemoveFromList")->click();
    QCOMPARE(window.project().FilesListBox, QStringList{a});
    QCOMPARE(list->count(), 1);

    // Empty list asks first; No keeps the list and the changed flag.
    window.project().Unchanged = true;
    // The same button is pressed twice with different answers, so the No half shows that the
    // question comes before anything is emptied.
    m_messages.answer = MessageAnswer::No;
    child<QPushButton>(window, "btnClearList")->click();
    QCOMPARE(m_messages.shown.last().title, QStringLiteral("Warning"));
    QCOMPARE(m_messages.shown.last().text, QStringLiteral("Are you sure you want to empty the list?"));
    QCOMPARE(m_messages.shown.last().icon, MessageIcon::Question);
    QCOMPARE(list->count(), 1);
    QVERIFY(window.project().Unchanged);
    m_messages.answer = MessageAnswer::Yes;
    child<QPushButton>(window, "btnClearList")->click();
    QCOMPARE(list->count(), 0);
    QVERIFY(window.project().FilesListBox.isEmpty());
    QVERIFY(!window.project().Unchanged);
    window.project().Unchanged = true;
}

void MainWindowTest::defineFilesButtonReplacesList()
{
    MainWindow window;
    window.project().FilesToUpdate = {QStringLiteral("/site/a.html"), QStringLiteral("/site/b.html")};
    window.project().Unchanged = true;
    QStringList shown;
    // Runs inside the dialog that the click below opens. What the list holds on opening is noted
    // first, then the first entry is removed and the dialog is left through its own button.
    whenModalShown([&shown](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox"));
        for (int i = 0; i < list->count(); ++i) {
            shown.append(list->item(i)->text());
        }
        list->item(0)->setSelected(true);
        dialog->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("Button4"))->click();
    });
    child<QPushButton>(window, "btnDefineFiles")->click();
    QCOMPARE(shown, (QStringList{QStringLiteral("/site/a.html"), QStringLiteral("/site/b.html")}));
    // The project takes over the dialog's list as a whole: a.html is gone and b.html is kept.
    QCOMPARE(window.project().FilesToUpdate, QStringList{QStringLiteral("/site/b.html")});
    QVERIFY(!window.project().Unchanged);
    window.project().Unchanged = true;
}

void MainWindowTest::buildFromGoPage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("article.html")), "<html><h1>%MAINHEADLINE%</h1>%MAINBODY%</html>\r\n");
    writeFile(dir.filePath(QStringLiteral("dog-care.txt")), "Dog Care\r\nDogs need care.\r\n");
    const QString output = dir.filePath(QStringLiteral("site"));

    MainWindow window;
    window.show();
    child<QLineEdit>(window, "HTMLTemplate")->setText(dir.filePath(QStringLiteral("article.html")));
    child<QLineEdit>(window, "TargetDirectory")->setText(output);
    child<QCheckBox>(window, "chkNoDescription")->click();
    // The run adds one for the single article, so 6 is expected in this box afterwards.
    child<QSpinBox>(window, "Prefix")->setValue(5);
    // The list is set in the project directly, which saves selecting files on the articles page;
    // showProject brings the controls into line.
    window.project().FilesListBox = {dir.filePath(QStringLiteral("dog-care.txt"))};
    window.showProject();
    child<QAbstractButton>(window, "btnGo")->click();

    int summaryRows = 0;
    QList<bool> grey;
    bool askedWhileWorking = false;
    // Armed before the run starts. The answer is given on the window's thread while the run waits
    // for it, and the values noted here are checked once the run has ended.
    whenModalShown([&](QWidget* dialog) {
        // The run works on its worker; the Summary is the window thread's.
        askedWhileWorking = window.isWorking() && QThread::currentThread() == qApp->thread();
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("ListView"));
        summaryRows = list->topLevelItemCount();
        for (int i = 0; i < summaryRows; ++i) {
            grey.append(list->topLevelItem(i)->foreground(0).color() == WindowTheme::current().inactiveRow);
        }
        dialog->findChild<QPushButton*>(QStringLiteral("btnProcess"))->click();
    });
    child<QPushButton>(window, "btnProcess")->click();
    // The click returns while the run goes on, so these checks see the window as it is during a
    // build: settings locked and Stop on offer. The wait after them keeps the event loop turning,
    // which the run needs to show its Summary on this thread.
    QVERIFY(window.isWorking());
    QVERIFY(!child<QWidget>(window, "Settings")->isEnabled());
    QVERIFY(child<QPushButton>(window, "btnStop")->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 30000);
    QVERIFY(askedWhileWorking);
    QVERIFY(m_messages.allOnWindowThread);
    QCOMPARE(summaryRows, 19);
    // Without a prefix the prefix rows (6 and 7) are grey; extension, separator and row 17 never are.
    QVERIFY(grey[5] && grey[6]);
    QVERIFY(!grey[4] && !grey[7] && !grey[8] && !grey[16]);
    QVERIFY2(QFile::exists(output + QStringLiteral("/dog-care.html")), qPrintable(QDir(output).entryList().join(u',')));
    // Success is told in the status panel, not in a box that waits for a click.
    QCOMPARE(child<QLabel>(window, "lblStatus")->text(), QStringLiteral("1 file has been processed."));
    // The window shows what the run left: Prefix grown, the starting index locked, controls back.
    QCOMPARE(child<QSpinBox>(window, "Prefix")->value(), 6);
    QVERIFY(window.project().continuation.AddToLast);
    // AddToLast means the next build continues the directory pages of this one, so the starting
    // index may no longer be chosen.
    QVERIFY(!child<QSpinBox>(window, "StartIndex")->isEnabled());
    QVERIFY(child<QPushButton>(window, "btnProcess")->isEnabled());
    QVERIFY(child<ImageButton>(window, "btnMyProjects")->isEnabled());
    QVERIFY(!child<QLabel>(window, "lblInfo")->isVisibleTo(&window));
    QVERIFY(!window.project().Unchanged);

    // Cancel on the Summary: nothing is written.
    QVERIFY(QFile::remove(output + QStringLiteral("/dog-care.html")));
    // The page from the first run was deleted just above, so finding none after the cancel shows
    // that this run wrote nothing.
    whenModalShown([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
    child<QPushButton>(window, "btnProcess")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 30000);
    QVERIFY(!QFile::exists(output + QStringLiteral("/dog-care.html")));
    // Showing the project again after the cancel leaves the Go! caption as it was.
    QCOMPARE(child<QPushButton>(window, "btnProcessAndUpload")->text(),
             QStringLiteral("Process And Upload All Files Now!"));
    QVERIFY(!child<QPushButton>(window, "btnStop")->isVisibleTo(&window));
    window.project().Unchanged = true;
}

void MainWindowTest::connectionTestReportsFailure()
{
    // A port on loopback that nobody listens on: the test ends with the warning, settings as typed.
    QTcpServer probe;
    // Listening without a port number makes the system pick a free one. After close() nobody
    // answers there, so the connection is refused without any outside server.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    MainWindow window;
    child<QLineEdit>(window, "FTPHostname")->setText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>(window, "FTPPort")->setText(QString::number(port));
    child<QPushButton>(window, "btnTest")->click();
    // The result arrives through the event loop, and QTRY returns as soon as the window is idle;
    // the minute is just the upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 60000);
    QVERIFY(m_messages.allOnWindowThread);
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown[0].title, QStringLiteral("Warning"));
    QVERIFY(m_messages.shown[0].text.startsWith(
        QStringLiteral("The connection could not be established due to the following error: \r\n\r\n")));
    // The failed test must not put a default or corrected port in place of the one typed.
    QCOMPARE(window.project().settings.FTPPort, QString::number(port));
    window.project().Unchanged = true;
}

void MainWindowTest::scheduledStartClosesWithoutQuestions()
{
    // With no "Schedule.ini" in the private data folder the run has nothing to do.
    MainWindow window;
    window.show();
    window.runScheduled();
    // Nothing here closes the window: the run does so when it is through. The project is a fresh
    // one, which an ordinary close would ask about, but a scheduled start has nobody to answer.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 30000);
    QVERIFY(m_messages.shown.isEmpty());
    QVERIFY(window.project().AutoRun);
}

void MainWindowTest::placementIsStoredAndRestored()
{
    QRect stored;
    QList<int> storedPanes;
    {
        MainWindow window;
        window.project().Unchanged = true;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Inside the offscreen platform's screen, so the restored placement need not be moved.
        window.setGeometry(4, 0, 790, 665);
        // Read back and not assumed, since the platform may place the window a little differently
        // from what was asked.
        stored = window.geometry();
        // The pane widths are stored only by a session that has shown this page, so it is opened
        // before they are set.
        child<ImageButton>(window, "btnMyArticles")->click();
        auto* panes = child<QSplitter>(window, "ArticlePanes");
        panes->setSizes({150, 300, 400});
        // QSplitter shares the requested widths out over the room it has, so the sizes it really
        // took are the ones to expect later.
        storedPanes = panes->sizes();
        // Closing writes the placement. The inner block also destroys the window before the
        // settings are read and the next window is made.
        window.close();
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"));
    const QStringList keys = settings.allKeys();
    for (const char* key : {"Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", "Visible", "ArticlePanes"}) {
        QVERIFY2(keys.contains(QString::fromLatin1(key)), key);
    }
    // The count catches a key that was added or renamed without this list knowing of it.
    QCOMPARE(keys.size(), 7);
    // Left, top, right and bottom, with the last two just past the edge. QRect's right() is left +
    // width - 1, hence the + 1: a window at 4,0 of 790 by 665 is stored as "4,0,794,665".
    QCOMPARE(settings.value(QStringLiteral("NormPos")).toString(), QStringLiteral("%1,%2,%3,%4")
                                                                       .arg(stored.left())
                                                                       .arg(stored.top())
                                                                       .arg(stored.right() + 1)
                                                                       .arg(stored.bottom() + 1));

    MainWindow again;
    again.project().Unchanged = true;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // Only the size is compared; the position is left to the platform.
    QCOMPARE(again.geometry().size(), stored.size());
    // Shown before the widths are read, so that the splitter has been laid out with the stored
    // ones.
    child<ImageButton>(again, "btnMyArticles")->click();
    QCOMPARE(child<QSplitter>(again, "ArticlePanes")->sizes(), storedPanes);
    again.close();

    // A session that never showed My Articles keeps the widths of the last one that did.
    {
        MainWindow untouched;
        untouched.project().Unchanged = true;
        untouched.show();
        QVERIFY(QTest::qWaitForWindowExposed(&untouched));
        // Widths on a page nobody opened say nothing about what the user wants. Stored on close,
        // they would replace the good ones.
        child<QSplitter>(untouched, "ArticlePanes")->setSizes({31, 31, 30});
        untouched.close();
    }
    QSettings kept(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"));
    QStringList widths;
    for (int width : storedPanes) {
        widths.append(QString::number(width));
    }
    QCOMPARE(kept.value(QStringLiteral("ArticlePanes")).toString(), widths.join(u','));
}

void MainWindowTest::unhandledExceptionsAreDiscarded()
{
    Thrower thrower;
    QEvent event(QEvent::User);
    // The exception thrown in event() must be caught by the QuorvelApplication made in main, and
    // the event then counts as not handled. If it got out of sendEvent, the test would fail here.
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
}

namespace {

// Three articles and a page for the second that is already there: the run asks about it, which
// holds the run at a known point between articles.
struct StoppableBuild
{
    // Removed from disk together with this object, so the object has to live until the run has
    // ended.
    QTemporaryDir dir;
    QString output;

    // Writes the files, points the window's project at them and shows it; the caller has only to
    // press a build button.
    explicit StoppableBuild(MainWindow& window)
    {
        writeFile(dir.filePath(QStringLiteral("article.html")), "<html><h1>%MAINHEADLINE%</h1>%MAINBODY%</html>\r\n");
        QStringList articles;
        for (const char* name : {"alpha", "beta", "gamma"}) {
            const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".txt"));
            // Each file is called after its headline, and the page takes that name too: alpha.txt
            // becomes site/alpha.html, which is what page() returns.
            writeFile(path, QByteArray(name) + "\r\nText about " + name + ".\r\n");
            articles.append(path);
        }
        output = dir.filePath(QStringLiteral("site"));
        QDir().mkpath(output);
        writeFile(page("beta"), "an older page\r\n");
        ProjectSettings& s = window.project().settings;
        s.HTMLTemplate = dir.filePath(QStringLiteral("article.html"));
        s.TargetDirectory = output;
        s.chkNoDescription = true;
        // Any start value would do as long as the tests know it: three finished articles take it
        // to 10, a stopped or failed run leaves 7.
        s.Prefix = 7;
        window.project().FilesListBox = articles;
        // With a path and Untitled off, the save made on closing goes to this file without a file
        // dialog, and a test can load it again.
        window.project().ProjectPath = dir.filePath(QStringLiteral("site.prj"));
        window.project().Untitled = false;
        window.showProject();
    }

    QString page(const char* name) const { return output + u'/' + QString::fromLatin1(name) + QStringLiteral(".html"); }
};

} // namespace

// The pages the server never got would be passed over by the next build if the project moved on: it
// stays as before the build, as after a stop, and the window says why.
void MainWindowTest::failedUploadLeavesTheProjectAsBefore()
{
    MainWindow window;
    window.show();
    StoppableBuild build(window);
    QFile::remove(build.page("beta")); // nothing to ask
    QTemporaryDir serverRoot;
    FtpTestServer ftp;
    // The error text is printed on failure, so a server that could not start is told apart from a
    // fault in the upload.
    QVERIFY2(ftp.startPyftpdlib(serverRoot.path()), qPrintable(ftp.errorString()));
    ProjectSettings& s = window.project().settings;
    s.FTPHostname = QStringLiteral("127.0.0.1");
    s.FTPPort = QString::number(ftp.port());
    s.FTPUsername = ftp.user();
    s.FTPPassword = ftp.password();
    s.FTPEncryption = 0;
    // The server's root is an empty folder, so this directory does not exist there: the login
    // works and the upload fails after the pages have been built.
    s.FTPDirectory = QStringLiteral("missing");
    window.showProject();
    m_messages.answer = MessageAnswer::Ok;

    whenModalShown([&](QWidget* summary) { summary->findChild<QPushButton*>(QStringLiteral("btnProcess"))->click(); });
    child<QPushButton>(window, "btnProcessAndUpload")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 30000);

    // The page of the last article is there, so the build itself went through and only the upload
    // failed.
    QVERIFY(QFile::exists(build.page("gamma")));
    QVERIFY(!window.project().continuation.AddToLast);
    QVERIFY(window.project().continuation.HeadlineList.isEmpty());
    // A finished run would have left 10; the failed upload takes the project back to where it
    // started.
    QCOMPARE(window.project().settings.Prefix, 7);
    QStringList texts;
    // as_const keeps the loop from detaching, and so copying, the shared list.
    for (const auto& m : std::as_const(m_messages.shown)) {
        texts.append(m.text);
    }
    QVERIFY2(texts.join(u'\n').contains(QStringLiteral("could not be established")), qPrintable(texts.join(u'\n')));
    // The message of a successful run must not appear beside the warning.
    QVERIFY(!texts.contains(QStringLiteral("3 files have been processed.")));
    window.project().Unchanged = true;
}

void MainWindowTest::stopOrCloseDuringBuild_data()
{
    QTest::addColumn<QString>("how");
    // Tells whether the run is expected to reach its end. A refused "Stop it and close?" lets it
    // go on, so "close, No" is the one row that completes.
    QTest::addColumn<bool>("completes");
    QTest::newRow("Stop button") << "stop" << false;
    QTest::newRow("close, Yes") << "close yes" << false;
    QTest::newRow("close, No") << "close no" << true;
}

// The window's project, and the project file a close saves, hold the state before the run or after
// a completed run, never a mixture: a stopped run leaves its pages but does not advance the project.
void MainWindowTest::stopOrCloseDuringBuild()
{
    QFETCH(QString, how);
    QFETCH(bool, completes);
    MainWindow window;
    window.show();
    StoppableBuild build(window);
    // One answer serves both questions of the "close, Yes" row: whether to stop the build and,
    // later, whether to save the project.
    m_messages.answer = how == QStringLiteral("close no") ? MessageAnswer::No : MessageAnswer::Yes;

    bool closeRefused = false;
    whenModalShown([&](QWidget* summary) {
        summary->findChild<QPushButton*>(QStringLiteral("btnProcess"))->click();
        // Armed only when the Summary has been answered, so that it meets the next dialog, the
        // overwrite question for beta, and not the Summary itself.
        whenModalShown([&](QWidget* question) {
            QCOMPARE(question->objectName(), QStringLiteral("QuestionDialog"));
            if (how == QStringLiteral("stop")) {
                // Pressed while the question is open: alpha is written, beta waits for an answer
                // and gamma has not been started.
                child<QPushButton>(window, "btnStop")->click();
            } else {
                // The window cannot go while the run still uses it. The close is refused now, and
                // after a Yes the window closes by itself when the run has ended.
                closeRefused = !window.close();
            }
            // The question must be answered in each row: the run waits for it and can notice the
            // stop only after that.
            question->findChild<QPushButton*>(QStringLiteral("btnOverwrite"))->click();
        });
    });
    child<QPushButton>(window, "btnProcess")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 30000);

    QVERIFY(QFile::exists(build.page("alpha")));
    // gamma comes after the question, so its page exists only if the run was allowed to go on.
    QCOMPARE(QFile::exists(build.page("gamma")), completes);
    QCOMPARE(window.project().continuation.AddToLast, completes);
    // Three articles from 7 make 10. A stopped run gives 7 even though alpha's page was written.
    QCOMPARE(window.project().settings.Prefix, completes ? 10 : 7);
    QCOMPARE(window.project().continuation.HeadlineList.isEmpty(), !completes);
    QVERIFY(m_messages.allOnWindowThread);
    QStringList texts;
    for (const auto& m : std::as_const(m_messages.shown)) {
        texts.append(m.text);
    }
    QCOMPARE(texts.contains(QStringLiteral("A build is running. Stop it and close?")), how != QStringLiteral("stop"));
    if (how == QStringLiteral("stop")) {
        QCOMPARE(child<QLabel>(window, "lblStatus")->text(),
                 QStringLiteral("The build was stopped. The pages written so far stay; the project is as it was "
                                "before the build."));
    }
    if (how == QStringLiteral("close yes")) {
        QVERIFY(closeRefused);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(texts.contains(QStringLiteral("Would you like to save the current project?")));
        // Loaded from disk into a separate project, because the one in the window could be right
        // while the file had been saved halfway through the run.
        Project saved;
        RecordingHost host;
        QVERIFY(LoadProject(saved, window.project().ProjectPath, host));
        QVERIFY(!saved.continuation.AddToLast);
        QVERIFY(saved.continuation.HeadlineList.isEmpty());
        QCOMPARE(saved.settings.Prefix, 7);
    } else {
        // After Stop, or a No to the close, the window must stay open and be usable again.
        QVERIFY(window.isVisible());
        QVERIFY(child<QPushButton>(window, "btnProcess")->isEnabled());
        QVERIFY(child<QWidget>(window, "Settings")->isEnabled());
    }
    window.project().Unchanged = true;
}

void MainWindowTest::scheduleControlsOnFtpPage()
{
    QTemporaryDir dir;
    MainWindow window;
    window.show();
    auto* schedule = child<QCheckBox>(window, "chkEnableSchedule");
    auto* frequency = child<QComboBox>(window, "comboUploadFrequency");
    // Asked relative to the page and not the window, so it does not matter which page is open at
    // the moment.
    QVERIFY(schedule->isVisibleTo(child<QWidget>(window, "ConfigureFTP")));
    QVERIFY(frequency->isVisibleTo(child<QWidget>(window, "ConfigureFTP")));
    schedule->click();
    frequency->setCurrentIndex(2);
    QVERIFY(window.project().settings.chkEnableSchedule);
    QCOMPARE(window.project().settings.comboUploadFrequency, 2);

    // The keys the scheduler reads are the ones written.
    const QString path = dir.filePath(QStringLiteral("s.prj"));
    m_files.answers = {{path}};
    QVERIFY(window.btnSaveAsClick());
    // The raw text is read and not LoadProject's result: a key renamed in both writing and reading
    // would pass a load but leave the scheduler without its values.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("EnableSchedule=1"), text.constData());
    QVERIFY2(text.contains("UploadFrequency=2"), text.constData());
}

// Disabled captions differ from enabled ones in the colour the style gives them (a style sheet that
// sets one colour for every state would make them look alike).
void MainWindowTest::disabledControlsLookDisabled()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Turning the directory pages off greys the controls listed below except chkAutoIncrease,
    // which is greyed because no prefix is chosen.
    child<QCheckBox>(window, "chkNoArticles")->click();
    const struct
    {
        // The role is the palette entry the caption is painted with: ButtonText for a push button,
        // WindowText for labels and check boxes.
        const char* name;
        QPalette::ColorRole role;
    } controls[] = {{"lblNrArticles", QPalette::WindowText},
                    {"chkIncludeDescription", QPalette::WindowText},
                    {"btnChooseArticleTemplate", QPalette::ButtonText},
                    {"chkAutoIncrease", QPalette::WindowText},
                    {"lblStartIndex", QPalette::WindowText}};
    for (const auto& c : controls) {
        QWidget* w = child<QWidget>(window, c.name);
        QVERIFY2(!w->isEnabled(), c.name);
        const QPalette palette = w->palette();
        QVERIFY2(palette.color(QPalette::Disabled, c.role) != palette.color(QPalette::Active, c.role), c.name);
        // Being different is not enough, as two dark tones would pass that. Lightness runs from 0
        // to 255, so a value above 140 is a clearly faded caption.
        QVERIFY2(palette.color(QPalette::Disabled, c.role).lightness() > 140, c.name);
    }
    // The Go! buttons while a run would work.
    auto* go = child<QPushButton>(window, "btnProcess");
    // Disabled by hand, which gives the look of a running build without starting one.
    go->setEnabled(false);
    QCOMPARE(go->palette().color(QPalette::Disabled, QPalette::ButtonText).lightness() > 140, true);
    QVERIFY(go->palette().color(QPalette::Active, QPalette::ButtonText).lightness() < 100);
    window.project().Unchanged = true;
}

void MainWindowTest::articlesPerPageIsClamped_data()
{
    // The allowed range is 1 to 10000, so the rows try a value above it, the upper end, one inside
    // and one below.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("above the range") << "20000" << 10000;
    QTest::newRow("highest") << "10000" << 10000;
    QTest::newRow("inside") << "250" << 250;
    QTest::newRow("zero") << "0" << 1;
}

void MainWindowTest::articlesPerPageIsClamped()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* box = child<QSpinBox>(window, "NrArticles");
    // The spin box keeps its text in a line edit of its own, which is needed here to select and to
    // read what was typed before it is accepted.
    auto* edit = box->findChild<QLineEdit*>();
    // Selected so that the keys replace the old number; otherwise the digits would be added to it.
    edit->selectAll();
    QTest::keyClicks(box, typed);
    QCOMPARE(edit->text(), typed); // nothing refused while typing
    // Enter is what accepts the text: 20000 becomes 10000 and 0 becomes 1 at this point, in the
    // box and in the project.
    QTest::keyClick(box, Qt::Key_Enter);
    QCOMPARE(box->value(), value);
    QCOMPARE(window.project().settings.NrArticles, value);
    window.project().Unchanged = true;
}

void MainWindowTest::tabOrderFollowsLayout_data()
{
    // The lists are compared as a whole, so a new named control that takes the Tab key must be
    // entered here at its place. Object names are used, not captions.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("order");
    // clang-format off
    QTest::newRow("My Projects") << "MyProjects" << QStringList{
        "btnNew", "btnLoad", "btnSave", "btnSaveAs",
        "btnHelp", "btnVisitWebsite", "btnResources"};
    QTest::newRow("My Articles") << "MyArticles" << QStringList{
        "HTMLTemplate", "btnChooseHTMLTemplate", "ArticleTemplate", "btnChooseArticleTemplate",
        "ArticleDirectoryName", "MetaDescription",
        "ShellTreeView", "ShellListView", "btnAddToList", "FilesListBox", "btnRemoveFromList", "btnClearList"};
    QTest::newRow("Settings") << "Settings" << QStringList{
        "chkPrefix", "Prefix", "radioDash", "radioUnderscore",
        "chkAutoIncrease", "FileExtension",
        "chkNoDescription", "TargetDirectory", "btnChooseTargetDirectory",
        "chkABold", "chkAItalic", "chkHItalic", "chkMakeURLs",
        "chkNoArticles", "chkIncludeDescription", "NrArticles", "StartIndex",
        "chkUseFRESH", "btnDefineFiles", "chkLinkToAD", "LinkToAD", "btnChooseLinkToAD", "chkUseADPN", "chkUseHD",
        "SiteAddress", "FeedEntries"};
    QTest::newRow("Configure FTP") << "ConfigureFTP" << QStringList{
        "Protocol", "FTPHostname", "FTPPort", "FTPUsername", "FTPPassword", "PrivateKeyFile", "PrivateKeyPassphrase",
        "FTPDirectory", "FTPPassive", "FTPUseProxy",
        "UploadChangedOnly", "FTPEncryption", "FTPConnections", "chkEnableSchedule", "comboUploadFrequency", "btnInstallTimer",
        "btnTest", "btnCancelTest",
        "FTPProxyHostname", "FTPProxyPort", "FTPProxyUsername", "FTPProxyPassword", "FTPProxyType"};
    // clang-format on
    QTest::newRow("Go!") << "Go" << QStringList{"btnProcess", "btnProcessAndUpload", "btnUploadAgain", "btnStop"};
}

// Follows the focus chain as Tab does and names each named control of the page it stops at.
void MainWindowTest::tabOrderFollowsLayout()
{
    QFETCH(QString, page);
    QFETCH(QStringList, order);
    MainWindow window;
    // The page widget carries the name given in the row; the labels of the rows are only for
    // reading.
    QWidget* pageWidget = child<QWidget>(window, page.toLatin1().constData());
    QWidget* first = child<QWidget>(window, order.first().toLatin1().constData());
    QStringList visited;
    QWidget* w = first;
    // The focus chain is a ring through the whole window, other pages included, so the walk ends
    // when it is back at the first control.
    do {
        const QString name = w->objectName();
        // Keeps what belongs to this page and takes the Tab key. A widget with a focus proxy is
        // passed over because the proxy is met on its own, and names starting with qt_ are parts
        // inside Qt's own controls. Greyed and hidden controls count as well, so the order does
        // not depend on the project.
        if (w != pageWidget && pageWidget->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
            !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"))) {
            visited.append(name);
        }
        w = w->nextInFocusChain();
    } while (w != first);
    QCOMPARE(visited, order);
    window.project().Unchanged = true;
}

void MainWindowTest::placementFitsOntoScreen_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("fitted");
    const QRect screen(0, 0, 1280, 1024);
    QTest::newRow("inside") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
    // The window would end at 900 + 800 = 1700, past the screen's 1280, so it moves left to 1280 -
    // 800 = 480 and keeps its size.
    QTest::newRow("centre inside, right part outside") << QRect(900, 100, 800, 600) << QRect(480, 100, 800, 600);
    QTest::newRow("above and left") << QRect(-300, -50, 800, 600) << QRect(0, 0, 800, 600);
    // Too large in both directions, so here the size is cut as well and the result is the screen
    // itself.
    QTest::newRow("larger than the screen") << QRect(-10, -10, 2000, 1500) << screen;
}

void MainWindowTest::placementFitsOntoScreen()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, fitted);
    // The area is the same one the table calls screen; both have to change together.
    QCOMPARE(WindowPlacement::fitIntoArea(stored, QRect(0, 0, 1280, 1024)), fitted);
}

// Open and Save As start in the user's documents (not the data folder with the program's records),
// then where the last project of the session was opened or saved.
void MainWindowTest::projectDialogsStartWhereTheUserWas()
{
    QTemporaryDir dir;
    MainWindow window;
    window.btnLoadClick(); // cancelled
    // Relies on QUORVEL_HOME being set for the test run, as it names the data folder that must not
    // be offered.
    QVERIFY(!m_files.requests.last().folder.startsWith(qEnvironmentVariable("QUORVEL_HOME")));
    QVERIFY(QFileInfo(m_files.requests.last().folder).isDir());
    m_files.answers = {{dir.filePath(QStringLiteral("sub/site.prj"))}};
    // The folder is made before the save, and it differs from the documents folder, so the next
    // dialog can have it only from this save.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // The click handler is called directly here because it returns whether the project was saved.
    QVERIFY(window.btnSaveAsClick());
    window.btnLoadClick();
    QCOMPARE(m_files.requests.last().folder, dir.filePath(QStringLiteral("sub")));
    window.project().Unchanged = true;
}

// A server that takes the connection and never greets holds a test until its time-out: Cancel, and
// closing the window, let go of it at once, and what the test finds later is not shown.
void MainWindowTest::hangingConnectionTestIsLetGo_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("Cancel") << false;
    QTest::newRow("closing the window") << true;
}

void MainWindowTest::hangingConnectionTestIsLetGo()
{
    QFETCH(bool, byClosing);
    QTcpServer silent;
    // The system completes the connection for a listening socket even though nothing here takes
    // it, so the client gets through and then waits for a greeting.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    m_messages.answer = MessageAnswer::Yes; // "Stop it and close?"
    {
        MainWindow window;
        window.project().Unchanged = true;
        window.show();
        child<QLineEdit>(window, "FTPHostname")->setText(QStringLiteral("127.0.0.1"));
        child<QLineEdit>(window, "FTPPort")->setText(QString::number(silent.serverPort()));
        // Typing the host and port has marked the project as changed. Without this the close would
        // ask about saving too, and the Yes meant for stopping the test would answer that as well.
        window.project().Unchanged = true;
        child<QAbstractButton>(window, "btnConfigureFTP")->click();
        child<QPushButton>(window, "btnTest")->click();
        QVERIFY(window.isWorking());
        QVERIFY(child<QPushButton>(window, "btnCancelTest")->isVisibleTo(&window));
        QVERIFY(silent.waitForNewConnection(30000)); // the test is connected and waits for the greeting
        if (byClosing) {
            // A build makes the window refuse to close until it has ended; a connection test does
            // not, so the close is accepted at once.
            QVERIFY(window.close());
            QVERIFY(!window.isVisible());
        } else {
            child<QPushButton>(window, "btnCancelTest")->click();
            // True right after the click, with no waiting: the window has let go of the test
            // although the connection is still open.
            QVERIFY(!window.isWorking());
            QVERIFY(child<QPushButton>(window, "btnTest")->isEnabled());
            QVERIFY(child<QPushButton>(window, "btnProcess")->isEnabled());
            QVERIFY(!child<QPushButton>(window, "btnCancelTest")->isVisibleTo(&window));
        }
    }
    // The server hangs up; the test let go of ends, and nothing it says reaches anyone.
    const qsizetype shown = m_messages.shown.size();
    // Deleting the accepted socket closes the connection, so the abandoned test ends now and not
    // at its time-out. The window is gone by this point, in both rows.
    delete silent.nextPendingConnection();
    silent.close();
    // The count is kept outside the window and can be asked after its end. Waiting for 0 makes
    // sure that a late message would have had its chance to appear.
    QTRY_COMPARE_WITH_TIMEOUT(ConnectionTestHost::working(), 0, 30000);
    QCOMPARE(m_messages.shown.size(), shown);
    // "Warning" is the title a failed connection test uses, as connectionTestReportsFailure shows;
    // no such box may have come up at any time in this test.
    for (const auto& m : std::as_const(m_messages.shown)) {
        QVERIFY2(m.title != QLatin1String("Warning"), qPrintable(m.text));
    }
}

// An upload that did not finish leaves "Upload Again", which sends what the output folder holds
// without building: no Summary, no page written, the project as it was.
void MainWindowTest::uploadAgainSendsTheFolderWithoutBuilding()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // A free port that is closed again, so the first upload is refused and leaves something to
    // send later.
    const quint16 nobody = probe.serverPort();
    probe.close();
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("article.html")), "<html><h1>%MAINHEADLINE%</h1>%MAINBODY%</html>\r\n");
    writeFile(dir.filePath(QStringLiteral("dog-care.txt")), "Dog Care\r\nDogs need care.\r\n");
    const QString output = dir.filePath(QStringLiteral("site"));
    MainWindow window;
    window.show();
    child<QLineEdit>(window, "HTMLTemplate")->setText(dir.filePath(QStringLiteral("article.html")));
    child<QLineEdit>(window, "TargetDirectory")->setText(output);
    child<QCheckBox>(window, "chkNoDescription")->click();
    child<QCheckBox>(window, "chkNoArticles")->click();
    child<QLineEdit>(window, "FTPHostname")->setText(QStringLiteral("127.0.0.1"));
    child<QLineEdit>(window, "FTPPort")->setText(QString::number(nobody));
    window.project().FilesListBox = {dir.filePath(QStringLiteral("dog-care.txt"))};
    window.showProject();
    child<QAbstractButton>(window, "btnGo")->click();
    auto* again = child<QPushButton>(window, "btnUploadAgain");
    // Checked before the first run as well, so that its appearing afterwards is the failed
    // upload's doing.
    QVERIFY(!again->isVisibleTo(&window));
    whenModalShown([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("btnProcess"))->click(); });
    child<QPushButton>(window, "btnProcessAndUpload")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 60000);
    QVERIFY(again->isVisibleTo(&window));
    // What the build left on disk in spite of the failed upload; the second attempt has to send
    // exactly these files.
    const QStringList pages = QDir(output).entryList(QDir::Files);
    QVERIFY(!pages.isEmpty());

    QTemporaryDir root;
    FtpTestServer server;
    QVERIFY2(server.startPyftpdlib(root.path()), qPrintable(server.errorString()));
    // Only the connection is changed between the two attempts. The server starts with an empty
    // root, so what is found there later came from this upload.
    child<QLineEdit>(window, "FTPPort")->setText(QString::number(server.port()));
    child<QLineEdit>(window, "FTPUsername")->setText(server.user());
    child<QLineEdit>(window, "FTPPassword")->setText(server.password());
    // A copy made just before the click, for comparing the prefix afterwards: a second build would
    // have moved it on.
    const Project before = window.project();
    const qsizetype messagesBefore = m_messages.shown.size();
    again->click();
    QVERIFY(window.isWorking());
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 60000);
    // No whenModalShown is armed for this run, so a Summary would be left without an answer.
    QCOMPARE(m_messages.shown.size(), messagesBefore); // nothing asked: no Summary, no warning
    QVERIFY(!again->isVisibleTo(&window));
    // entryList sorts by name in both calls, so the two lists can be compared directly whatever
    // the order of sending was.
    QCOMPARE(QDir(root.path()).entryList(QDir::Files), pages);
    QCOMPARE(window.project().settings.Prefix, before.settings.Prefix);
    // The status tells what went up.
    QCOMPARE(child<QLabel>(window, "lblStatus")->text(),
             QStringLiteral("Uploaded %1 file(s); 0 unchanged. Every page of the output folder is on the server.")
                 .arg(pages.size()));
    window.project().Unchanged = true;
}

// Files scheduled from the window are published only when a timer starts "quorvel /auto": without
// one the window offers to install it, and Configure FTP tells what is installed.
void MainWindowTest::schedulingOffersTheTimer_data()
{
    QTest::addColumn<bool>("installedBefore");
    QTest::addColumn<bool>("answerYes");
    // In the last row nothing is asked, so its answer has no effect; No makes sure that a question
    // asked by mistake does not install anything.
    QTest::newRow("no timer, installed on request") << false << true;
    QTest::newRow("no timer, declined") << false << false;
    QTest::newRow("timer there: nothing asked") << true << false;
}

void MainWindowTest::schedulingOffersTheTimer()
{
    QFETCH(bool, installedBefore);
    QFETCH(bool, answerYes);
    // Stands for the machine's state. Both replaced calls share it, so once install has run, the
    // next look finds a timer, and the real crontab is neither read nor changed.
    bool installed = installedBefore;
    int installs = 0;
    SchedulingTimer::Calls calls;
    calls.look = [&installed] {
        SchedulingTimer::State state;
        state.timer.installed = installed;
        state.timer.kind = QStringLiteral("cron");
        state.timer.everyHours = 1;
        return state;
    };
    calls.install = [&installed, &installs](const TimerRequest& request) {
        // Counted, because the rows without a Yes expect no installation and the one with it
        // exactly one.
        ++installs;
        installed = true;
        TimerOutcome outcome;
        outcome.report = QStringLiteral("Added to your crontab: every %1 hour(s)\n").arg(request.everyHours);
        return outcome;
    };
    // Set before the window is made, so that the window does not look at the real timer even when
    // it starts.
    SchedulingTimer::setCalls(calls);
    m_messages.answer = answerYes ? MessageAnswer::Yes : MessageAnswer::No;

    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("article.html")), "<html><h1>%MAINHEADLINE%</h1>%MAINBODY%</html>\r\n");
    writeFile(dir.filePath(QStringLiteral("dog-care.txt")), "Dog Care\r\nDogs need care.\r\n");
    MainWindow window;
    window.show();
    child<QLineEdit>(window, "HTMLTemplate")->setText(dir.filePath(QStringLiteral("article.html")));
    child<QLineEdit>(window, "TargetDirectory")->setText(dir.filePath(QStringLiteral("site")));
    child<QCheckBox>(window, "chkNoDescription")->click();
    // With the schedule on, the button pressed below puts the files in the schedule and does not
    // upload them, so no server is needed.
    child<QCheckBox>(window, "chkEnableSchedule")->click();
    window.project().FilesListBox = {dir.filePath(QStringLiteral("dog-care.txt"))};
    window.showProject();
    m_files.answers = {{dir.filePath(QStringLiteral("site.prj"))}};
    QVERIFY(window.btnSaveAsClick());
    child<QAbstractButton>(window, "btnGo")->click();
    whenModalShown([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("btnProcess"))->click(); });
    child<QPushButton>(window, "btnProcessAndUpload")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isWorking(), 30000);
    // What the run told stands in the status panel until the timer's installation tells its own.
    if (answerYes) {
        // The installation follows the run and is not covered by isWorking, so its result has to
        // be waited for. The report ends in a line break that the panel does not show.
        QTRY_COMPARE(child<QLabel>(window, "lblStatusTitle")->text(), QStringLiteral("Timer Installed"));
        QCOMPARE(child<QLabel>(window, "lblStatus")->text(), QStringLiteral("Added to your crontab: every 1 hour(s)"));
    } else {
        QCOMPARE(child<QLabel>(window, "lblStatus")->text(),
                 QStringLiteral("Scheduling of files has been completed. 1 file has been scheduled."));
    }
    // The look at the timer can finish after the run, so this line is polled too.
    QTRY_VERIFY(child<QLabel>(window, "lblTimerStatus")->text().startsWith(QStringLiteral("Scheduled publishing")));

    const auto asked = [this] {
        return std::count_if(m_messages.shown.cbegin(), m_messages.shown.cend(), [](const MessageBoxes::Message& m) {
            return m.title == QLatin1String("Scheduled Publishing");
        });
    };
    // Counts the boxes with this title alone, since the run may show others. The offer comes once
    // if there was no timer, whatever the answer.
    QCOMPARE(asked(), installedBefore ? 0 : 1);
    QTRY_COMPARE(installs, answerYes ? 1 : 0);
    child<QAbstractButton>(window, "btnConfigureFTP")->click();
    const bool installedNow = installedBefore || answerYes;
    // The button is offered only as long as no timer is installed: it is gone after a Yes and
    // stays after a No.
    QTRY_COMPARE(child<QPushButton>(window, "btnInstallTimer")->isVisibleTo(&window), !installedNow);
    QTRY_COMPARE(
        child<QLabel>(window, "lblTimerStatus")->text().contains(QStringLiteral("a timer (cron) starts it every hour")),
        installedNow);
    window.project().Unchanged = true;
    // The replaced calls refer to this function's local variables, so they must be taken out
    // before it returns.
    SchedulingTimer::setCalls({});
}

// Written out in place of QTEST_MAIN because the tests need a QuorvelApplication:
// unhandledExceptionsAreDiscarded depends on it. It is created first, as the windows the tests
// make need an application object, and the number of failed tests becomes the exit code.
int main(int argc, char** argv)
{
    QuorvelApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
