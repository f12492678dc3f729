#include "MainWindow.h"

#include "ClickableLabel.h"
#include "ConnectionTestHost.h"
#include "DataFolder.h"
#include "DefineFilesDialog.h"
#include "FileDialogs.h"
#include "FtpClient.h"
#include "FtpSettings.h"
#include "GenerationRun.h"
#include "GradientPanel.h"
#include "ImageButton.h"
#include "KeptPath.h"
#include "MessageBoxes.h"
#include "NavigationAccessible.h"
#include "PathEdit.h"
#include "Picture.h"
#include "ProjectFile.h"
#include "ScheduledRun.h"
#include "SchedulingTimer.h"
#include "UiResources.h"
#include "UploadAgain.h"
#include "UploadPhases.h"
#include "WebSite.h"
#include "WindowColors.h"
#include "WindowPlacement.h"
#include "WindowRunHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// Texts of the heading bar and the status panel, by page.
struct PageTexts
{
    const char* heading;
    const char* statusTitle;
    const char* status;
};
// Indexed by page number, so the rows must stand in the order in which buildPageArea adds the
// pages; NotebookPageChanged reads them.
const PageTexts PageTable[] = {
    {"My Projects", "Welcome to Quorvel",
     "In this screen you can choose to start building a new article project, open an existing project that was "
     "previously saved on your hard-disk, or save your current project."},
    {"My Articles", "Select and configure article settings",
     "Configure your articles for the project as you prefer. Choose templates, names and descriptions, and select "
     "what articles are part of your project in the end."},
    {"Settings", "Configure program settings",
     "Change your settings and specify how websites are built. Configure program working parameters and change "
     "output options. Get in complete control of the result."},
    {"Configure FTP", "Change your FTP server and information",
     "Modify your FTP server information for uploading the data to your server. You can also specify a proxy if you "
     "are having a connection that uses one."},
    {"Go!", "Start building websites!",
     "Begin building your content! Produce lightning-fast results by a simple click of the button! Completely "
     "automated and extremely fast!"},
};

// Navigation buttons stand in a row at the right of the header, one button width plus a gap apart;
// each caption label is centred under its button.
constexpr int NavigationButtonWidth = 84;
constexpr int NavigationButtonStep = 94;
constexpr int NavigationRightMargin = 16;
constexpr int NavigationLabelOffset[] = {0, 4, -11, 4, -20};
constexpr int NavigationLabelPadding = 12;
constexpr int NavigationButtonTop = 40;
constexpr int NavigationLabelTop = 128;
constexpr int HeaderHeight = 169;
constexpr int BarHeight = 65;
constexpr int MinimumWidth = 778;
constexpr int MinimumHeight = 540;

// Pages of captions and fields stop growing at this width, so that on a maximised window a caption
// stays beside its field; the page stands in the middle.
constexpr int ReadableWidth = 1100;

QScrollArea* scrollablePage(QWidget* page, int maximumWidth)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The window's minimum width holds every page; only the height may need scrolling (a sideways bar
    // would come only from the room the upright one takes).
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setProperty("role", QStringLiteral("pageContent"));
    page->setMaximumWidth(maximumWidth);
    scroll->setWidget(page);
    return scroll;
}

void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setStyleSheet(QStringLiteral("color: ") + color.name() + u';');
}

// The logo at the sizes a window manager asks for, drawn from the picture (no icon-engine plug-in needed).
QIcon programIcon()
{
    Picture logo;
    logo.load(QStringLiteral(":/quorvel/logo.svg"));
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        logo.render(&painter, QRectF(0, 0, side, side));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Where Open and Save As start before the user chose a folder this session: the user's documents
// (the data folder, hidden for an installed program, holds the program's own records).
QString defaultProjectsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Removes one double quote at the start and one at the end, as file choosers add them around paths
// that hold a blank.
QString withoutEnclosingQuotes(QString text)
{
    if (!text.isEmpty() && text.front() == u'"') {
        text.remove(0, 1);
    }
    // Tested again because a lone quote has just been removed, and back() needs a non-empty
    // string. The two ends are treated separately, so a quote at one end alone goes too.
    if (!text.isEmpty() && text.back() == u'"') {
        text.chop(1);
    }
    return text;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), m_host(std::make_unique<WindowRunHost>(*this))
{
    setObjectName(QStringLiteral("MainWindow"));
    ensureUiResources();
    // Before any widget is made: a screen reader that is running asks for each one as it appears.
    installNavigationAccessibility();
    setWindowIcon(programIcon());
    // Small enough for a 1280x720 screen, and for a 1600x1000 one at 150% (1066x666 for the window,
    // its title bar and a panel); the pages scroll when the window is smaller than they would like.
    setMinimumSize(MinimumWidth, MinimumHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new GradientPanel(WindowTheme::current().headerTop, WindowTheme::current().headerBottom, this);
    header->setObjectName(QStringLiteral("Header"));
    header->setFixedHeight(HeaderHeight);
    buildHeader(header);
    layout->addWidget(header);

    layout->addWidget(buildHeadingBar());
    layout->addWidget(buildPageArea(), 1);
    layout->addWidget(buildStatusPanel());

    connect(Notebook, &QStackedWidget::currentChanged, this, &MainWindow::NotebookPageChanged);
    connectProjectButtons();
    connectEdits();
    applyTabOrder();
    nameControls();
    addShortcuts();
    FormCreate();

    // While a worker runs, the window shows its latest status a few times a second.
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(50);
    connect(m_progressTimer, &QTimer::timeout, this, [this] { m_host->showNotedProgress(); });

    resize(778, 665);
    FormResize();
}

QWidget* MainWindow::buildHeadingBar()
{
    auto* headingBar = new GradientPanel(WindowTheme::current().barTop, WindowTheme::current().barBottom, this);
    headingBar->setFixedHeight(BarHeight);
    auto* headingLayout = new QHBoxLayout(headingBar);
    headingLayout->setContentsMargins(20, 0, 20, 0);
    lblText = new QLabel(headingBar);
    lblText->setObjectName(QStringLiteral("lblText"));
    headingLayout->addWidget(lblText);
    return headingBar;
}

QWidget* MainWindow::buildPageArea()
{
    auto* pageArea = new GradientPanel(WindowTheme::current().pageTop, WindowTheme::current().pageBottom, this);
    auto* pageLayout = new QVBoxLayout(pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    Notebook = new QStackedWidget(pageArea);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    Notebook->addWidget(scrollablePage(buildProjectsPage(), ReadableWidth));
    Notebook->addWidget(scrollablePage(buildArticlesPage(), QWIDGETSIZE_MAX));
    Notebook->addWidget(buildSettingsPage());
    Notebook->addWidget(scrollablePage(buildFtpPage(), ReadableWidth));
    Notebook->addWidget(scrollablePage(buildGoPage(), ReadableWidth));
    pageLayout->addWidget(Notebook);
    return pageArea;
}

QWidget* MainWindow::buildStatusPanel()
{
    auto* statusPanel = new GradientPanel(WindowTheme::current().statusTop, WindowTheme::current().statusBottom, this);
    statusPanel->setFixedHeight(BarHeight);
    auto* statusLayout = new QVBoxLayout(statusPanel);
    statusLayout->setContentsMargins(20, 6, 20, 6);
    statusLayout->setSpacing(2);
    lblStatusTitle = new QLabel(statusPanel);
    lblStatusTitle->setObjectName(QStringLiteral("lblStatusTitle"));
    lblStatus = new QLabel(statusPanel);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusLayout->addWidget(lblStatusTitle);
    statusLayout->addWidget(lblStatus, 1);
    return statusPanel;
}

// The My Projects page's buttons and the header's web links.
void MainWindow::connectProjectButtons()
{
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"btnNew", [this] { btnNewClick(); }},
        {"btnLoad", [this] { btnLoadClick(); }},
        {"btnSave", [this] { (void)btnSaveClick(); }},
        {"btnSaveAs", [this] { (void)btnSaveAsClick(); }},
        {"btnHelp", [this] { openWebPage(WebSite::helpPage(QCoreApplication::applicationDirPath())); }},
        {"btnVisitWebsite", [this] { openWebPage(WebSite::homePage()); }},
        {"btnResources", [this] { openWebPage(WebSite::homePage()); }},
    };
    for (const auto& [name, action] : actions) {
        connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this, action);
    }
}

MainWindow::~MainWindow()
{
    waitForWork();
    for (QThread* thread : std::as_const(m_background)) {
        thread->wait();
        delete thread;
    }
}

template <typename Result>
void MainWindow::inBackground(std::function<Result()> work, std::function<void(const Result&)> done)
{
    // The result crosses under a lock of its own: the order the thread's end gives is Qt's, which
    // ThreadSanitizer does not see.
    struct Handover
    {
        std::mutex mutex;
        Result result;
    };
    auto handover = std::make_shared<Handover>();
    QThread* thread = QThread::create([work = std::move(work), handover] {
        Result result = work();
        const std::lock_guard<std::mutex> lock(handover->mutex);
        handover->result = std::move(result);
    });
    m_background.append(thread);
    connect(thread, &QThread::finished, this, [this, thread, handover, done = std::move(done)] {
        m_background.removeOne(thread);
        thread->wait();
        thread->deleteLater();
        Result result;
        {
            const std::lock_guard<std::mutex> lock(handover->mutex);
            result = std::move(handover->result);
        }
        done(result);
    });
    thread->start();
}

void MainWindow::refreshTimerStatus()
{
    inBackground<SchedulingTimer::State>(SchedulingTimer::calls().look, [this](const SchedulingTimer::State& state) {
        lblTimerStatus->setText(SchedulingTimer::describe(state));
        btnInstallTimer->setVisible(!state.timer.installed);
    });
}

void MainWindow::btnInstallTimerClick()
{
    btnInstallTimer->setEnabled(false);
    setCursor(Qt::BusyCursor);
    inBackground<TimerOutcome>([install = SchedulingTimer::calls().install] { return install(TimerRequest{}); },
                               [this](const TimerOutcome& outcome) {
                                   unsetCursor();
                                   btnInstallTimer->setEnabled(true);
                                   if (outcome.ok()) {
                                       showOutcome(QStringLiteral("Timer Installed"), outcome.report.trimmed());
                                   } else {
                                       MessageBoxes::show(this, QStringLiteral("Warning"),
                                                          QStringLiteral("The timer could not be installed: ") +
                                                              outcome.error + QStringLiteral("\r\n\r\n") +
                                                              outcome.report.trimmed(),
                                                          MessageIcon::Warning, MessageButtons::Ok);
                                   }
                                   refreshTimerStatus();
                               });
}

// Scheduled files are published only when something starts "quorvel /auto"; without a timer the
// schedule would wait for ever, so the window offers to install it, once per scheduling.
void MainWindow::offerTimerInstall()
{
    inBackground<SchedulingTimer::State>(SchedulingTimer::calls().look, [this](const SchedulingTimer::State& state) {
        lblTimerStatus->setText(SchedulingTimer::describe(state));
        btnInstallTimer->setVisible(!state.timer.installed);
        if (state.timer.installed || isWorking()) {
            return;
        }
        if (MessageBoxes::show(this, QStringLiteral("Scheduled Publishing"),
                               QStringLiteral("The files are scheduled, but no timer is installed to start scheduled "
                                              "publishing (\"quorvel /auto\"), so nothing will be published. "
                                              "Install a timer now that starts it every hour?"),
                               MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
            btnInstallTimerClick();
        }
    });
}

int MainWindow::currentPage() const
{
    return Notebook->currentIndex();
}

void MainWindow::FormCreate()
{
    // Assigning keeps m_project at its address. That matters because connectEdits has already
    // stored pointers to its settings, which writeBack and the path fields write through.
    m_project = Project{};
    m_project.Untitled = true;
    m_project.Unchanged = false;
    m_project.AutoRun = false;
    m_project.UpdateADPage();
    // Controls start as a new project shows them; ADPage and chkAutoIncrease start disabled and wait
    // for the first run of their rules.
    m_mirroring = true;
    chkAutoIncrease->setEnabled(false);
    ADPage->setEnabled(false);
    m_mirroring = false;
    showProject();
    // showProject has just run the enabling rules, which may have switched these two on.
    chkAutoIncrease->setEnabled(false);
    ADPage->setEnabled(false);
    FTPUseProxyRule();
    setWindowTitle(m_project.windowTitle());

    navigate(MyProjects);
    // Called directly as well: when the stack already shows this page, navigate changes nothing in
    // it and no currentChanged signal arrives.
    NotebookPageChanged(MyProjects);

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    setArticleFolder(QFileInfo(desktop).isDir() ? desktop : QDir::homePath());
}

// ---- Navigation and page texts ----

void MainWindow::navigate(int page)
{
    for (int i = 0; i < m_navLabels.size(); ++i) {
        setLabelColor(m_navLabels[i], i == page ? WindowTheme::current().heading : WindowTheme::current().otherPage);
        m_navButtons[i]->setChecked(i == page);
        m_navButtons[i]->update();
    }
    Notebook->setCurrentIndex(page);
}

void MainWindow::NotebookPageChanged(int page)
{
    if (page < 0 || page >= 5) {
        return;
    }
    if (page == MyArticles) {
        WindowPlacement::notePanesShown(*this);
    }
    if (page == ConfigureFTP) {
        refreshTimerStatus();
    }
    lblText->setText(QString::fromLatin1(PageTable[page].heading));
    lblStatusTitle->setText(QString::fromLatin1(PageTable[page].statusTitle));
    lblStatus->setText(QString::fromLatin1(PageTable[page].status));
}

void MainWindow::showOutcome(const QString& title, const QString& text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" ")).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // One piece of work may tell several things ("scheduled", then "processed"): they stand together.
    if (m_joinOutcomes && !m_outcomes.isEmpty()) {
        m_outcomes += u' ' + line;
    } else {
        m_outcomes = line;
        lblStatusTitle->setText(title);
    }
    m_joinOutcomes = m_worker != nullptr;
    lblStatus->setText(m_outcomes);
}

void MainWindow::FormResize()
{
    // The labels keep their distance to the right edge; each button follows its label.
    const int right = width();
    m_navTabs->setGeometry(0, 0, right, HeaderHeight);
    const int count = int(m_navLabels.size());
    for (int i = 0; i < count; ++i) {
        const int buttonDistance =
            NavigationRightMargin + NavigationButtonWidth + (count - 1 - i) * NavigationButtonStep;
        const int labelDistance = buttonDistance + NavigationLabelOffset[i] + NavigationLabelPadding;
        ClickableLabel* label = m_navLabels[i];
        label->move(right - labelDistance, NavigationLabelTop);
        m_navButtons[i]->move(label->x() + NavigationLabelOffset[i] + NavigationLabelPadding, NavigationButtonTop);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (!m_placementRestored) {
        m_placementRestored = true;
        if (!WindowPlacement::restore(*this)) {
            WindowPlacement::placeFirstTime(*this);
        }
        // Once the window manager has drawn the frame, its title bar must be on the screen.
        QTimer::singleShot(0, this, [this] { WindowPlacement::keepFrameOnScreen(*this); });
    }
    QWidget::showEvent(event);
}

void MainWindow::openWebPage(const QString& address)
{
    // A failure to open the browser is not reported.
    (void)QDesktopServices::openUrl(QUrl(address));
}

// ---- Mirroring the project ----

void MainWindow::showProject()
{
    const ProjectSettings& s = m_project.settings;
    m_mirroring = true;
    HTMLTemplate->lineEdit()->setText(s.HTMLTemplate);
    ArticleTemplate->lineEdit()->setText(s.DirectoryTemplate);
    ArticleDirectoryName->setText(s.ArticleDirectoryName);
    MetaDescription->setText(s.MetaDescription);
    FilesListBox->clear();
    FilesListBox->addItems(m_project.FilesListBox);

    chkPrefix->setChecked(s.chkPrefix);
    Prefix->setValue(s.Prefix);
    chkAutoIncrease->setChecked(s.chkAutoIncrease);
    radioDash->setChecked(s.radioDash);
    radioUnderscore->setChecked(!s.radioDash);
    FileExtension->setEditText(s.FileExtension);
    chkNoDescription->setChecked(s.chkNoDescription);
    TargetDirectory->lineEdit()->setText(s.TargetDirectory);
    chkABold->setChecked(s.chkABold);
    chkAItalic->setChecked(s.chkAItalic);
    chkHItalic->setChecked(s.chkHItalic);
    chkMakeURLs->setChecked(s.chkMakeURLs);
    chkNoArticles->setChecked(s.chkNoArticles);
    chkIncludeDescription->setChecked(s.chkIncludeDescription);
    NrArticles->setValue(s.NrArticles);
    StartIndex->setValue(s.StartIndex);
    ADPage->setText(m_project.ADPage);
    chkUseFRESH->setChecked(s.chkUseFRESH);
    chkLinkToAD->setChecked(s.chkLinkToAD);
    LinkToAD->lineEdit()->setText(s.LinkToAD);
    chkUseADPN->setChecked(s.chkUseADPN);
    chkUseHD->setChecked(s.chkUseHD);

    Protocol->setCurrentIndex(s.Protocol);
    PrivateKeyFile->setText(s.PrivateKeyFile);
    PrivateKeyPassphrase->setText(s.PrivateKeyPassphrase);
    FTPHostname->setText(s.FTPHostname);
    FTPPort->setText(s.FTPPort);
    FTPUsername->setText(s.FTPUsername);
    FTPPassword->setText(s.FTPPassword);
    FTPPassive->setChecked(s.FTPPassive);
    FTPDirectory->setText(s.FTPDirectory);
    FTPUseProxy->setChecked(s.FTPUseProxy);
    FTPProxyHostname->setText(s.FTPProxyHostname);
    FTPProxyPort->setText(s.FTPProxyPort);
    FTPProxyUsername->setText(s.FTPProxyUsername);
    FTPProxyPassword->setText(s.FTPProxyPassword);
    FTPProxyType->setCurrentIndex(s.FTPProxyType);
    chkEnableSchedule->setChecked(s.chkEnableSchedule);
    comboUploadFrequency->setCurrentIndex(s.comboUploadFrequency);
    UploadChangedOnly->setChecked(s.UploadChangedOnly);
    SiteAddress->setText(s.SiteAddress);
    FeedEntries->setValue(s.FeedEntries);
    FTPEncryption->setCurrentIndex(s.FTPEncryption);
    FTPConnections->setValue(s.FTPConnections);
    m_mirroring = false;

    chkPrefixRule();
    chkNoArticlesRule();
    FTPUseProxyRule();
    ProtocolRule();
    chkEnableScheduleRule();
    setWindowTitle(m_project.windowTitle());
}

// Connects one control to one setting. The setting is stored before the reaction runs, because the
// reactions work from m_project and would otherwise act on the old value. The pointer reaches into
// m_project for as long as the connection lasts, so that object may be assigned to but must stay
// at its address.
template <typename Control, typename Signal, typename Value>
void MainWindow::writeBack(Control* control, Signal changed, Value* setting, Reaction reaction)
{
    connect(control, changed, this, [this, setting, reaction](const auto& value) {
        if (m_mirroring) {
            return;
        }
        *setting = value;
        (this->*reaction)();
    });
}

void MainWindow::connectEdits()
{
    connectPathEdits();
    connectTextEdits();
    connectButtonEdits();
    connectNumberAndListEdits();
}

// Path fields lose the quotes a chooser may add before their text is written back.
void MainWindow::connectPathEdits()
{
    ProjectSettings& s = m_project.settings;
    for (auto [edit, setting] :
         {std::pair{HTMLTemplate->lineEdit(), &s.HTMLTemplate},
          std::pair{ArticleTemplate->lineEdit(), &s.DirectoryTemplate}, std::pair{LinkToAD->lineEdit(), &s.LinkToAD}}) {
        QLineEdit* e = edit;
        QString* f = setting;
        connect(e, &QLineEdit::textChanged, this, [this, e, f] {
            if (m_mirroring) {
                return;
            }
            quoteRemoval(e);
            *f = e->text();
            markChanged();
        });
    }
}

// Every other text field marks the project changed and lets ADPage follow the article directory.
void MainWindow::connectTextEdits()
{
    ProjectSettings& s = m_project.settings;
    for (auto [edit, setting] :
         {std::pair{ArticleDirectoryName, &s.ArticleDirectoryName}, std::pair{MetaDescription, &s.MetaDescription},
          std::pair{TargetDirectory->lineEdit(), &s.TargetDirectory}, std::pair{FTPHostname, &s.FTPHostname},
          std::pair{FTPPort, &s.FTPPort}, std::pair{FTPUsername, &s.FTPUsername},
          std::pair{FTPPassword, &s.FTPPassword}, std::pair{FTPDirectory, &s.FTPDirectory},
          std::pair{FTPProxyHostname, &s.FTPProxyHostname}, std::pair{FTPProxyPort, &s.FTPProxyPort},
          std::pair{FTPProxyUsername, &s.FTPProxyUsername}, std::pair{FTPProxyPassword, &s.FTPProxyPassword},
          std::pair{PrivateKeyFile, &s.PrivateKeyFile}, std::pair{PrivateKeyPassphrase, &s.PrivateKeyPassphrase}}) {
        writeBack(edit, &QLineEdit::textChanged, setting, &MainWindow::UpdateADPage);
    }
}

// Check boxes and radio buttons, each with the reaction its click needs.
void MainWindow::connectButtonEdits()
{
    ProjectSettings& s = m_project.settings;
    const Reaction changed = &MainWindow::markChanged;
    const Reaction changedAndADPage = &MainWindow::UpdateADPage;
    // chkIncludeDescription shares chkNoArticlesClick, so a change of either box works out the
    // article controls again. radioUnderscore has no row: the toggled signal of radioDash fires
    // both when it is chosen and when the other takes over.
    const struct
    {
        QAbstractButton* button;
        bool* setting;
        Reaction reaction;
    } buttons[] = {
        {chkPrefix, &s.chkPrefix, &MainWindow::chkPrefixClick},
        {chkNoArticles, &s.chkNoArticles, &MainWindow::chkNoArticlesClick},
        {chkIncludeDescription, &s.chkIncludeDescription, &MainWindow::chkNoArticlesClick},
        {chkAutoIncrease, &s.chkAutoIncrease, changedAndADPage},
        {chkABold, &s.chkABold, changedAndADPage},
        {chkAItalic, &s.chkAItalic, changedAndADPage},
        {chkHItalic, &s.chkHItalic, changedAndADPage},
        {chkMakeURLs, &s.chkMakeURLs, changedAndADPage},
        {chkNoDescription, &s.chkNoDescription, changed},
        {chkUseFRESH, &s.chkUseFRESH, changed},
        {chkLinkToAD, &s.chkLinkToAD, changed},
        {FTPPassive, &s.FTPPassive, changed},
        {chkUseADPN, &s.chkUseADPN, changed},
        {chkUseHD, &s.chkUseHD, changed},
        {radioDash, &s.radioDash, changed},
        {FTPUseProxy, &s.FTPUseProxy, &MainWindow::FTPUseProxyClick},
        {chkEnableSchedule, &s.chkEnableSchedule, &MainWindow::chkEnableScheduleClick},
        {UploadChangedOnly, &s.UploadChangedOnly, changed},
    };
    for (const auto& b : buttons) {
        writeBack(b.button, &QAbstractButton::toggled, b.setting, b.reaction);
    }
}

void MainWindow::connectNumberAndListEdits()
{
    ProjectSettings& s = m_project.settings;
    writeBack(StartIndex, &QSpinBox::valueChanged, &s.StartIndex, &MainWindow::UpdateADPage);
    writeBack(Prefix, &QSpinBox::valueChanged, &s.Prefix, &MainWindow::markChanged);
    writeBack(NrArticles, &QSpinBox::valueChanged, &s.NrArticles, &MainWindow::markChanged);
    writeBack(FileExtension, &QComboBox::currentTextChanged, &s.FileExtension, &MainWindow::UpdateADPage);
    writeBack(FTPProxyType, &QComboBox::currentIndexChanged, &s.FTPProxyType, &MainWindow::markChanged);
    writeBack(comboUploadFrequency, &QComboBox::currentIndexChanged, &s.comboUploadFrequency, &MainWindow::markChanged);
    writeBack(FTPEncryption, &QComboBox::currentIndexChanged, &s.FTPEncryption, &MainWindow::markChanged);
    writeBack(Protocol, &QComboBox::currentIndexChanged, &s.Protocol, &MainWindow::ProtocolChange);
    writeBack(FTPConnections, &QSpinBox::valueChanged, &s.FTPConnections, &MainWindow::markChanged);
}

// ---- Enabling rules and edit reactions ----

void MainWindow::markChanged()
{
    m_project.Unchanged = false;
}

// Marks the project changed and then shows the ADPage that the project works out, so a reaction
// that comes here needs no markChanged of its own. The field is set under m_mirroring, as its text
// is derived and not an edit.
void MainWindow::UpdateADPage()
{
    markChanged();
    m_project.UpdateADPage();
    if (ADPage->text() != m_project.ADPage) {
        m_mirroring = true;
        ADPage->setText(m_project.ADPage);
        m_mirroring = false;
    }
}

void MainWindow::quoteRemoval(QLineEdit* field)
{
    const QString cleaned = withoutEnclosingQuotes(field->text());
    // Text without outer quotes is not set again, since setText would move the cursor to the end
    // while the person types.
    if (cleaned != field->text()) {
        field->setText(cleaned);
    }
}

void MainWindow::chkPrefixRule()
{
    chkAutoIncrease->setEnabled(m_project.autoIncreaseEnabled());
}

void MainWindow::chkNoArticlesRule()
{
    const bool enabled = m_project.directorySettingsEnabled();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ArticleTemplate, ArticleDirectoryName, MetaDescription, chkIncludeDescription,
                                         ADPage, lblADPage, NrArticles, lblNrArticles}) {
        w->setEnabled(enabled);
    }
    StartIndex->setEnabled(m_project.startIndexEnabled());
    lblStartIndex->setEnabled(m_project.startIndexEnabled());
}

void MainWindow::FTPUseProxyRule()
{
    ProxyGroup->setVisible(m_project.proxySettingsEnabled());
}

// By SFTP the proxy and FTP's own encryption and transfer mode do not apply: shown, greyed, with the
// one-line reason; the key fields apply only there.
void MainWindow::ProtocolRule()
{
    const bool sftp = m_project.settings.Protocol == ProtocolSftp;
    for (QWidget* w : std::initializer_list<QWidget*>{FTPUseProxy, ProxyGroup, FTPEncryption, FTPPassive}) {
        w->setEnabled(!sftp);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{PrivateKeyFile, PrivateKeyPassphrase}) {
        w->setEnabled(sftp);
    }
    lblProtocolNote->setVisible(sftp);
}

// The port field follows the protocol while it holds the other one's usual port.
void MainWindow::ProtocolChange()
{
    const bool sftp = m_project.settings.Protocol == ProtocolSftp;
    const QString from = sftp ? QStringLiteral("21") : QStringLiteral("22");
    if (FTPPort->text().trimmed() == from) {
        FTPPort->setText(sftp ? QStringLiteral("22") : QStringLiteral("21"));
    }
    ProtocolRule();
    markChanged();
}

void MainWindow::chkPrefixClick()
{
    chkPrefixRule();
    markChanged();
}

void MainWindow::chkNoArticlesClick()
{
    chkNoArticlesRule();
    markChanged();
}

void MainWindow::FTPUseProxyClick()
{
    FTPUseProxyRule();
    markChanged();
}

void MainWindow::chkEnableScheduleClick()
{
    chkEnableScheduleRule();
    followScheduleCaption();
    markChanged();
}

void MainWindow::chkEnableScheduleRule()
{
    lblUploadFrequency->setEnabled(m_project.uploadFrequencyEnabled());
    comboUploadFrequency->setEnabled(m_project.uploadFrequencyEnabled());
}

// The Go! caption follows a click on the box, a new project and a loaded one; until then the button
// keeps its initial caption "Process And Upload...". Showing the project again (after a run, say)
// leaves it alone.
void MainWindow::followScheduleCaption()
{
    btnProcessAndUpload->setText(m_project.settings.chkEnableSchedule
                                     ? QStringLiteral("Process and Schedule All Files Now!")
                                     : QStringLiteral("Process and Upload All Files Now!"));
}

// ---- Project commands ----

void MainWindow::btnNewClick()
{
    if (MessageBoxes::show(this, QStringLiteral("New Project"),
                           QStringLiteral("Are you sure you want to create a new project? Any changes done to the "
                                          "current project will be lost."),
                           MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    m_project.resetToNew();
    setUploadUnfinished(false);
    showProject();
    followScheduleCaption();
    m_project.Unchanged = false;
}

bool MainWindow::openProject(const QString& path)
{
    const bool wasUnchanged = m_project.Unchanged;
    if (!LoadProject(m_project, path, *m_host)) {
        m_project.Unchanged = wasUnchanged;
        return false;
    }
    setUploadUnfinished(false);
    showProject();
    followScheduleCaption();
    m_project.Unchanged = true;
    return true;
}

void MainWindow::btnLoadClick()
{
    FileDialogs::Request request;
    request.kind = FileDialogs::Kind::OpenFile;
    request.title = QStringLiteral("Open Project");
    request.filter = QStringLiteral("Projects (*.prj)");
    request.defaultSuffix = QStringLiteral("prj");
    request.folder = m_projectsFolder.isEmpty() ? defaultProjectsFolder() : m_projectsFolder;
    const QStringList chosen = FileDialogs::choose(this, request);
    if (chosen.isEmpty()) {
        return;
    }
    m_projectsFolder = QFileInfo(chosen.first()).absolutePath();
    (void)openProject(chosen.first());
}

bool MainWindow::btnSaveClick()
{
    // An untitled project goes through the chooser to get its path. The result is false for a
    // cancelled chooser as well as for a failed save.
    if (m_project.Untitled) {
        return btnSaveAsClick();
    }
    const bool saved = SaveProject(m_project, m_project.ProjectPath, *m_host);
    setWindowTitle(m_project.windowTitle());
    return saved;
}

bool MainWindow::btnSaveAsClick()
{
    FileDialogs::Request request;
    request.kind = FileDialogs::Kind::SaveFile;
    request.title = QStringLiteral("Save Project");
    request.filter = QStringLiteral("Projects (*.prj)");
    request.defaultSuffix = QStringLiteral("prj");
    request.folder = !m_project.Untitled          ? QFileInfo(m_project.ProjectPath).absolutePath()
                     : m_projectsFolder.isEmpty() ? defaultProjectsFolder()
                                                  : m_projectsFolder;
    const QStringList chosen = FileDialogs::choose(this, request);
    if (chosen.isEmpty()) {
        return false;
    }
    m_projectsFolder = QFileInfo(chosen.first()).absolutePath();
    QString path = chosen.first();
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".prj");
    }
    const bool saved = SaveProject(m_project, path, *m_host);
    setWindowTitle(m_project.windowTitle());
    return saved;
}

// ---- Closing ----

void MainWindow::FormClose()
{
    if (!m_project.Unchanged &&
        MessageBoxes::show(this, QStringLiteral("Quit"), QStringLiteral("Would you like to save the current project?"),
                           MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
        (void)btnSaveClick();
    }
    WindowPlacement::store(*this);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // While work runs the window stays until it has ended; then the usual question follows.
    if (isWorking()) {
        if (m_closeAfterWork || !askToStopBeforeClosing()) {
            event->ignore();
            return;
        }
        // A connection test is let go of: the window closes now.
        if (isWorking() && m_work == Work::ConnectionTest) {
            btnCancelTestClick();
        }
        // The work may have ended while the question was open: then the window closes now.
        if (isWorking()) {
            event->ignore();
            m_closeAfterWork = true;
            m_stopClicked = true;
            btnStop->setEnabled(false);
            lblInfo->setText(QStringLiteral("Stopping..."));
            lblInfo->show();
            m_host->requestStop();
            return;
        }
    }
    // Otherwise closing cannot be cancelled: whatever the answer, the window goes.
    FormClose();
    event->accept();
}

// A build or a connection test is stopped on request; a scheduled run ends by itself and closes the
// window then, so it is not asked about.
bool MainWindow::askToStopBeforeClosing()
{
    if (m_work == Work::Scheduled) {
        return false;
    }
    const QString text = m_work == Work::Build    ? QStringLiteral("A build is running. Stop it and close?")
                         : m_work == Work::Upload ? QStringLiteral("An upload is running. Stop it and close?")
                                                  : QStringLiteral("A connection test is running. Stop it and close?");
    return MessageBoxes::show(this, QStringLiteral("Quit"), text, MessageIcon::Question, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

// ---- Article list ----

void MainWindow::setArticleFolder(const QString& folder)
{
    const QModelIndex folderIndex = m_folderModel->index(folder);
    if (folderIndex.isValid()) {
        ShellTreeView->setCurrentIndex(folderIndex);
        ShellTreeView->scrollTo(folderIndex);
    }
    // setRootPath makes the model watch the folder and returns its index. articleFolder reads the
    // folder back from this root index, so no member has to be kept in step with it.
    ShellListView->setRootIndex(m_fileModel->setRootPath(folder));
}

QString MainWindow::articleFolder() const
{
    return m_fileModel->filePath(ShellListView->rootIndex());
}

// The selected files go to the end of the project's list in the order the list shows them, in one
// insertion: adding a folder of 20,000 articles must not freeze the window.
void MainWindow::btnAddToListClick()
{
    const QModelIndex root = ShellListView->rootIndex();
    QItemSelectionModel* selection = ShellListView->selectionModel();
    // The selected rows from the selection's ranges (asking row by row is slow for a large folder).
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection->selection()) {
        if (range.parent() == root) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                rows.push_back(row);
            }
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    selection->clearSelection();
    if (rows.empty()) {
        return;
    }
    QStringList added;
    added.reserve(qsizetype(rows.size()));
    for (int row : rows) {
        // The file as it is now, not as the list last saw it.
        const QString path = QDir::toNativeSeparators(m_fileModel->filePath(m_fileModel->index(row, 0, root)));
        // A project file beside the articles is never one of them (a build would read its settings as text).
        if (!QFileInfo(path).isFile() || path.endsWith(QLatin1String(".prj"), Qt::CaseInsensitive)) {
            continue;
        }
        QString refusal;
        if (!canKeepPathInProject(path, &refusal)) {
            MessageBoxes::show(this, QStringLiteral("Warning"), refusal, MessageIcon::Warning, MessageButtons::Ok);
            continue;
        }
        added.append(path);
    }
    markChanged();
    m_project.FilesListBox.append(added);
    FilesListBox->addItems(added);
}

void MainWindow::btnRemoveFromListClick()
{
    int i = 0;
    // The index moves on only past a row that stays. With rows 1 and 2 selected, taking row 1
    // moves the old row 2 into its place, where the next pass tests it.
    while (i < FilesListBox->count()) {
        if (FilesListBox->item(i)->isSelected()) {
            delete FilesListBox->takeItem(i);
            m_project.FilesListBox.removeAt(i);
            markChanged();
        } else {
            ++i;
        }
    }
}

void MainWindow::btnClearListClick()
{
    if (MessageBoxes::show(this, QStringLiteral("Warning"), QStringLiteral("Are you sure you want to empty the list?"),
                           MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    FilesListBox->clear();
    m_project.FilesListBox.clear();
    markChanged();
}

void MainWindow::btnDefineFilesClick()
{
    // The dialog cannot be cancelled, so the project counts as changed as soon as it opens, even
    // when the list comes back the same.
    markChanged();
    DefineFilesDialog dialog(m_project.FilesToUpdate, this);
    dialog.exec();
    m_project.FilesToUpdate = dialog.files();
}

// ---- Runs ----

void MainWindow::startWork(Work kind, std::function<void()> work, std::function<void()> done)
{
    m_work = kind;
    m_closeAfterWork = false;
    m_joinOutcomes = false;
    m_worker = QThread::create(std::move(work));
    connect(m_worker, &QThread::finished, this, [this, done = std::move(done)] { workEnded(done); });
    m_progressTimer->start();
    m_worker->start();
}

void MainWindow::workEnded(const std::function<void()>& done)
{
    m_progressTimer->stop();
    m_worker->wait();
    m_worker->deleteLater();
    m_worker = nullptr;
    m_host->endWork();
    done();
    m_joinOutcomes = false;
    m_work = Work::None;
    if (m_closeAfterWork) {
        m_closeAfterWork = false;
        close();
    }
}

// The window goes while work runs (the program ends, or a test drops it): stop the work and let
// the window's thread answer what the worker still hands over until it has ended.
void MainWindow::waitForWork()
{
    if (!m_worker) {
        return;
    }
    m_closeAfterWork = false;
    if (m_work == Work::ConnectionTest) {
        btnCancelTestClick();
        return;
    }
    m_host->requestStop();
    while (m_worker) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

void MainWindow::runGenerationFrom(bool andUpload)
{
    if (isWorking()) {
        return;
    }
    // The run works on its own copy; the window takes it back only from a completed run, so the
    // project never holds half a run (a failed or stopped run leaves it as it was).
    auto runProject = std::make_shared<Project>(m_project);
    auto outcome = std::make_shared<RunOutcome>(RunOutcome::Stopped);
    auto uploadedOrScheduled = std::make_shared<bool>(false);
    auto reachedUpload = std::make_shared<bool>(false);
    RunPhases phases = fullPhases(uploadOptions(), uploadedOrScheduled.get());
    phases.uploadOrSchedule = [inner = phases.uploadOrSchedule, reachedUpload](Project& project, RunState& state,
                                                                               RunHost& host) {
        *reachedUpload = true;
        return inner(project, state, host);
    };
    const RunStart start = andUpload ? RunStart::ProcessAndUpload : RunStart::Process;
    m_stopClicked = false;
    setRunLocked(true);
    m_host->beginWork(runProject.get());
    startWork(
        Work::Build,
        [this, runProject, outcome, start, phases] { *outcome = runGeneration(*runProject, *m_host, start, phases); },
        [this, runProject, outcome, andUpload, uploadedOrScheduled, reachedUpload] {
            // The pages are built and in the output folder, but not all on the server.
            setUploadUnfinished(andUpload && !runProject->settings.chkEnableSchedule && *reachedUpload &&
                                !*uploadedOrScheduled);
            finishRun(*runProject, *outcome, andUpload,
                      andUpload && runProject->settings.chkEnableSchedule && *uploadedOrScheduled);
        });
}

void MainWindow::finishRun(const Project& runProject, RunOutcome outcome, bool uploaded, bool scheduled)
{
    if (outcome == RunOutcome::Completed) {
        m_project = runProject;
    }
    lblInfo->hide();
    progressBar->hide();
    setRunLocked(false);
    showProject();
    if (outcome == RunOutcome::Completed && scheduled) {
        offerTimerInstall();
    }
    if (!m_stopClicked) {
        return;
    }
    // After a stop the run asked nothing more, so this is the one word about how it ended.
    QString text;
    if (outcome == RunOutcome::UploadIncomplete) {
        // The pages the server did not get are on this computer only: the project stays where it was,
        // so that the next build makes them again rather than going on past them.
        text = QStringLiteral("The upload was stopped. Every page was built and is on this computer; the project is "
                              "as it was before the build, so the next build makes the same pages again. \"Upload "
                              "Again\" sends them without building.");
    } else if (outcome != RunOutcome::Completed) {
        text = QStringLiteral("The build was stopped. The pages written so far stay; the project is as it was before "
                              "the build.");
    } else if (uploaded && !m_project.settings.chkEnableSchedule) {
        text = QStringLiteral("Every page was built and uploaded before the build could stop.");
    } else {
        text = QStringLiteral("Every page was built before the build could stop.");
    }
    showOutcome(QStringLiteral("Information"), text);
}

void MainWindow::setRunLocked(bool locked)
{
    for (int i = 0; i < Notebook->count(); ++i) {
        Notebook->widget(i)->setEnabled(!locked || i == Go);
    }
    for (ImageButton* button : m_navButtons) {
        button->setEnabled(!locked);
    }
    for (ClickableLabel* label : m_navLabels) {
        label->setEnabled(!locked);
    }
    btnProcess->setEnabled(!locked);
    btnProcessAndUpload->setEnabled(!locked);
    btnUploadAgain->setEnabled(!locked);
    btnStop->setEnabled(true);
    btnStop->setVisible(locked);
}

// What an upload tells that is no failure (how many files went up, retries) joins the status panel.
UploadBuildOptions MainWindow::uploadOptions()
{
    UploadBuildOptions options;
    options.log = [this](const QString& line) {
        QMetaObject::invokeMethod(this, [this, line] { showOutcome(QStringLiteral("Upload"), line); });
    };
    return options;
}

void MainWindow::setUploadUnfinished(bool unfinished)
{
    m_uploadUnfinished = unfinished;
    btnUploadAgain->setVisible(unfinished);
}

void MainWindow::btnUploadAgainClick()
{
    if (isWorking()) {
        return;
    }
    auto runProject = std::make_shared<Project>(m_project);
    auto sent = std::make_shared<bool>(false);
    m_stopClicked = false;
    setRunLocked(true);
    lblInfo->setText(QStringLiteral("Preparing to upload by FTP..."));
    lblInfo->show();
    progressBar->setValue(0);
    progressBar->show();
    m_host->beginWork(runProject.get());
    startWork(
        Work::Upload,
        [this, runProject, sent] { *sent = uploadOutputFolderAgain(*runProject, *m_host, uploadOptions()); },
        [this, sent] {
            lblInfo->hide();
            progressBar->hide();
            setRunLocked(false);
            setUploadUnfinished(!*sent);
            if (*sent) {
                showOutcome(QStringLiteral("Upload Completed"),
                            QStringLiteral("Every page of the output folder is on the server."));
            } else if (m_stopClicked) {
                showOutcome(QStringLiteral("Information"),
                            QStringLiteral("The upload was stopped; the pages not yet uploaded are only on this "
                                           "computer."));
            }
        });
}

void MainWindow::btnProcessClick()
{
    runGenerationFrom(false);
}

void MainWindow::btnProcessAndUploadClick()
{
    runGenerationFrom(true);
}

void MainWindow::btnStopClick()
{
    if (m_work != Work::Build && m_work != Work::Upload) {
        return;
    }
    m_stopClicked = true;
    btnStop->setEnabled(false);
    lblInfo->setText(QStringLiteral("Stopping..."));
    m_host->requestStop();
}

// The test can wait for an unreachable host up to the connection time-out: it runs on a worker
// with a copy of the settings, and only the buttons that would start other work wait with it.
void MainWindow::btnTestClick()
{
    if (isWorking()) {
        return;
    }
    auto settings = std::make_shared<Project>(m_project);
    for (QPushButton* button : {btnTest, btnProcess, btnProcessAndUpload, btnUploadAgain}) {
        button->setEnabled(false);
    }
    btnCancelTest->show();
    setCursor(Qt::BusyCursor);
    m_testHost = std::make_shared<ConnectionTestHost>(this);
    m_testEnded = [this] {
        unsetCursor();
        btnCancelTest->hide();
        for (QPushButton* button : {btnTest, btnProcess, btnProcessAndUpload, btnUploadAgain}) {
            button->setEnabled(true);
        }
        m_testHost.reset();
    };
    // The worker holds its own copies of the settings and the host, and nothing of the window.
    startWork(
        Work::ConnectionTest,
        [settings, host = m_testHost] {
            FtpClient client;
            (void)testConnectionOfferingTrust(*settings, client, *host);
        },
        [this, settings] {
            // The certificate the person chose to trust is saved with the project, unless another
            // project was opened or the server changed while the test ran.
            const bool sameServer = settings->ProjectPath == m_project.ProjectPath &&
                                    settings->settings.FTPHostname == m_project.settings.FTPHostname &&
                                    settings->settings.FTPPort == m_project.settings.FTPPort;
            if (settings->settings.FTPTrustedCertificate != m_project.settings.FTPTrustedCertificate && sameServer) {
                m_project.settings.FTPTrustedCertificate = settings->settings.FTPTrustedCertificate;
                markChanged();
            }
            // The same for the SFTP host key the person chose to trust.
            if (settings->settings.TrustedHostKey != m_project.settings.TrustedHostKey && sameServer &&
                settings->settings.Protocol == m_project.settings.Protocol) {
                m_project.settings.TrustedHostKey = settings->settings.TrustedHostKey;
                markChanged();
            }
            m_testEnded();
        });
}

void MainWindow::btnCancelTestClick()
{
    if (m_work != Work::ConnectionTest || !m_worker) {
        return;
    }
    m_testHost->letGo();
    // The worker ends by itself, when the server answers or its time-out comes; then its thread goes.
    QThread* worker = m_worker;
    disconnect(worker, &QThread::finished, this, nullptr);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    m_worker = nullptr;
    m_work = Work::None;
    m_progressTimer->stop();
    m_host->endWork();
    m_testEnded();
    showOutcome(QStringLiteral("Connection Test"), QStringLiteral("The connection test was cancelled."));
    if (m_closeAfterWork) {
        m_closeAfterWork = false;
        close();
    }
}

void MainWindow::runScheduled()
{
    m_project.AutoRun = true;
    lblInfo->show();
    progressBar->show();
    // A disabled window can still receive a close request, for example from the window manager;
    // closeEvent ignores it while the scheduled work runs.
    setEnabled(false);
    m_host->beginWork(nullptr);
    startWork(
        Work::Scheduled,
        [this] {
            ScheduledRunOptions options;
            // The status line and bar follow the projects.
            options.progress = [this](const QString& status, int position, int maximum) {
                // This is called from the scheduled work and not from the window's thread, so it
                // hands the values to m_host and touches no control; m_progressTimer has the host
                // show noted progress.
                m_host->setStatusText(status);
                m_host->setStatusVisible(true);
                m_host->setProgress(position, maximum);
                m_host->setProgressVisible(true);
            };
            ScheduledRunResult result;
            QString error;
            if (!RunScheduledUploads(options, &result, &error)) {
                // Nobody waits in front of a scheduled run: the reason goes where a scheduler logs it.
                std::fprintf(stderr, "%s\n", qUtf8Printable(error));
            }
        },
        [this] {
            setEnabled(true);
            // Nothing to ask on the way out.
            m_project.Unchanged = true;
            // Set here, after startWork has cleared it and before workEnded tests it: the window
            // closes by itself, and the Unchanged flag spares it the save question.
            m_closeAfterWork = true;
        });
}
