#pragma once

#include "Project.h"
#include "UploadAfterBuild.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class ClickableLabel;
class ConnectionTestHost;
class ImageButton;
class PathEdit;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QThread;
class QTimer;
class QTreeView;
class WindowRunHost;
enum class RunOutcome;

// The main window. It shows the one Project and writes every edit back to it at once; the enabling
// rules come from the Project's predicates, so the window and the Summary's grey rows agree.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    enum Page
    {
        MyProjects = 0,
        MyArticles = 1,
        Settings = 2,
        ConfigureFTP = 3,
        Go = 4
    };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Project& project() { return m_project; }
    const Project& project() const { return m_project; }
    int currentPage() const;

    // Loads a project file as "Open" does after its dialog. True when the project was replaced.
    bool openProject(const QString& path);
    // Shows the project's values in every control and applies the enabling rules.
    void showProject();
    // Points the article file list at a folder (the folder tree follows).
    void setArticleFolder(const QString& folder);
    QString articleFolder() const;

    // Project commands; Save and Save As tell whether the project was saved.
    void btnNewClick();
    void btnLoadClick();
    bool btnSaveClick();
    bool btnSaveAsClick();

    // Article list.
    void btnAddToListClick();
    void btnRemoveFromListClick();
    void btnClearListClick();
    void btnDefineFilesClick();

    // The Go! page and the FTP test.
    void btnProcessClick();
    void btnProcessAndUploadClick();
    void btnTestClick();
    // Lets go of a running connection test at once: its result no longer matters (ConnectionTestHost).
    void btnCancelTestClick();
    // Sends what the output folder holds, without building; offered after an upload that did not finish.
    void btnUploadAgainClick();

    // Scheduled publishing's timer: its state on Configure FTP, installing it, and the offer to install
    // it after files were scheduled while none is installed.
    void refreshTimerStatus();
    void btnInstallTimerClick();
    void offerTimerInstall();

    // Stops the build at its next article or file.
    void btnStopClick();

    // The scheduled run of a start with "/auto"; closes the window when done.
    void runScheduled();

    // The keyboard shortcuts: each clicks the button named.
    struct Shortcut
    {
        QKeySequence keys;
        const char* button;
    };
    static const QList<Shortcut>& shortcuts();

    // Shows how something ended in the status panel, where a box would only wait for a click.
    Q_INVOKABLE void showOutcome(const QString& title, const QString& text);

    // True while a build, a connection test or a scheduled run works on its worker thread.
    bool isWorking() const { return m_worker != nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class WindowRunHost;

    // A reaction to an edit, run after the edit is written back to the project.
    using Reaction = void (MainWindow::*)();

    void FormCreate();
    void buildHeader(QWidget* header);
    QWidget* buildHeadingBar();
    QWidget* buildPageArea();
    QWidget* buildStatusPanel();
    QWidget* buildProjectsPage();
    QWidget* buildArticlesPage();
    QWidget* buildSettingsPage();
    QWidget* buildFtpPage();
    QGroupBox* buildSiteFeedGroup(QWidget* parent);
    QWidget* buildGoPage();
    void connectProjectButtons();
    void connectEdits();
    void connectPathEdits();
    void connectTextEdits();
    void connectButtonEdits();
    void connectNumberAndListEdits();
    // Connects a control's change signal: the new value goes into the project's setting, then the
    // reaction runs; nothing happens while showProject is setting the controls.
    template <typename Control, typename Signal, typename Value>
    void writeBack(Control* control, Signal changed, Value* setting, Reaction reaction);

    void navigate(int page);
    void NotebookPageChanged(int page);
    void FormResize();
    void FormClose();
    void openWebPage(const QString& address);

    // Enabling rules, and the clicks that run them and mark the project as changed.
    void chkPrefixRule();
    void chkNoArticlesRule();
    void FTPUseProxyRule();
    void ProtocolRule();
    void ProtocolChange();
    void chkEnableScheduleRule();
    void chkPrefixClick();
    void chkNoArticlesClick();
    void FTPUseProxyClick();
    void chkEnableScheduleClick();
    void followScheduleCaption();

    // Edit reactions.
    void markChanged();
    void UpdateADPage();
    void quoteRemoval(QLineEdit* field);
    void runGenerationFrom(bool andUpload);

    // Work off the window's thread: work runs on a worker, then done runs on the window's thread.
    enum class Work
    {
        None,
        Build,
        ConnectionTest,
        Scheduled,
        Upload
    };
    void startWork(Work kind, std::function<void()> work, std::function<void()> done);
    void workEnded(const std::function<void()>& done);
    void waitForWork();
    void finishRun(const Project& runProject, RunOutcome outcome, bool uploaded, bool scheduled);
    void setUploadUnfinished(bool unfinished);
    UploadBuildOptions uploadOptions();
    // Runs work on a thread of its own and then done with its result on the window's thread (not
    // after the window is gone). For short calls to the system that must not hold up the window.
    template <typename Result> void inBackground(std::function<Result()> work, std::function<void(const Result&)> done);
    // Locks the project's controls while a build works; the Go! page keeps its Stop button.
    void setRunLocked(bool locked);
    bool askToStopBeforeClosing();
    void applyTabOrder();
    void nameControls();
    void addShortcuts();

    Project m_project;
    std::unique_ptr<WindowRunHost> m_host;
    bool m_mirroring = false; // controls are being set from the project: no write-back, no reactions
    bool m_placementRestored = false;
    QThread* m_worker = nullptr;
    Work m_work = Work::None;
    QTimer* m_progressTimer = nullptr;
    bool m_closeAfterWork = false; // the user closed the window while work ran: close when it ends
    bool m_stopClicked = false;
    QString m_projectsFolder;    // the folder of the last project opened or saved as in this session
    QString m_outcomes;          // the status panel's news of the work running or last ended
    bool m_joinOutcomes = false; // the next news joins m_outcomes

    // Header, heading bar, status panel.
    QWidget* m_navTabs = nullptr;
    QList<ImageButton*> m_navButtons;
    QList<ClickableLabel*> m_navLabels;
    QLabel* lblText = nullptr;
    QLabel* lblStatusTitle = nullptr;
    QLabel* lblStatus = nullptr;
    QStackedWidget* Notebook = nullptr;

    // My Articles.
    PathEdit* ArticleTemplate = nullptr;
    QLineEdit* ArticleDirectoryName = nullptr;
    QLineEdit* MetaDescription = nullptr;
    PathEdit* HTMLTemplate = nullptr;
    QTreeView* ShellTreeView = nullptr;
    QTreeView* ShellListView = nullptr;
    QFileSystemModel* m_folderModel = nullptr;
    QFileSystemModel* m_fileModel = nullptr;
    QListWidget* FilesListBox = nullptr;
    QSplitter* ArticlePanes = nullptr;

    // Settings.
    QCheckBox* chkPrefix = nullptr;
    QSpinBox* Prefix = nullptr;
    QCheckBox* chkAutoIncrease = nullptr;
    QRadioButton* radioDash = nullptr;
    QRadioButton* radioUnderscore = nullptr;
    QComboBox* FileExtension = nullptr;
    QCheckBox* chkNoDescription = nullptr;
    PathEdit* TargetDirectory = nullptr;
    QCheckBox* chkABold = nullptr;
    QCheckBox* chkAItalic = nullptr;
    QCheckBox* chkHItalic = nullptr;
    QCheckBox* chkMakeURLs = nullptr;
    QCheckBox* chkNoArticles = nullptr;
    QCheckBox* chkIncludeDescription = nullptr;
    QLabel* lblNrArticles = nullptr;
    QSpinBox* NrArticles = nullptr;
    QLabel* lblADPage = nullptr;
    QLineEdit* ADPage = nullptr;
    QLabel* lblStartIndex = nullptr; // the label of StartIndex
    QSpinBox* StartIndex = nullptr;
    QCheckBox* chkUseFRESH = nullptr;
    QPushButton* btnDefineFiles = nullptr;
    QCheckBox* chkLinkToAD = nullptr;
    PathEdit* LinkToAD = nullptr;
    QRadioButton* chkUseADPN = nullptr;
    QRadioButton* chkUseHD = nullptr;
    QLineEdit* SiteAddress = nullptr; // sitemap and feed
    QSpinBox* FeedEntries = nullptr;

    // Configure FTP.
    QComboBox* Protocol = nullptr;
    QLabel* lblProtocolNote = nullptr; // why the proxy and the encryption do not apply by SFTP
    QLineEdit* PrivateKeyFile = nullptr;
    QLineEdit* PrivateKeyPassphrase = nullptr;
    QLineEdit* FTPHostname = nullptr;
    QLineEdit* FTPPort = nullptr;
    QLineEdit* FTPUsername = nullptr;
    QLineEdit* FTPPassword = nullptr;
    QCheckBox* FTPPassive = nullptr;
    QCheckBox* UploadChangedOnly = nullptr;
    QLineEdit* FTPDirectory = nullptr;
    QCheckBox* FTPUseProxy = nullptr;
    QGroupBox* ProxyGroup = nullptr;
    QLineEdit* FTPProxyHostname = nullptr;
    QLineEdit* FTPProxyPort = nullptr;
    QLineEdit* FTPProxyUsername = nullptr;
    QLineEdit* FTPProxyPassword = nullptr;
    QComboBox* FTPProxyType = nullptr;
    QCheckBox* chkEnableSchedule = nullptr;
    QLabel* lblUploadFrequency = nullptr;
    QComboBox* comboUploadFrequency = nullptr;
    QComboBox* FTPEncryption = nullptr;
    QSpinBox* FTPConnections = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnCancelTest = nullptr;
    std::shared_ptr<ConnectionTestHost> m_testHost;
    std::function<void()> m_testEnded; // frees the buttons a connection test held
    QLabel* lblTimerStatus = nullptr;
    QPushButton* btnInstallTimer = nullptr;
    QList<QThread*> m_background;

    // Go!
    QPushButton* btnProcess = nullptr;
    QPushButton* btnProcessAndUpload = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnUploadAgain = nullptr;
    bool m_uploadUnfinished = false; // the last upload failed or was stopped: "Upload Again" shows
    QLabel* lblInfo = nullptr;
    QProgressBar* progressBar = nullptr;
};
