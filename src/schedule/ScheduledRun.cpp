#include "ScheduledRun.h"

#include "CodePage.h"
#include "DataFolder.h"
#include "DirectoryPhases.h"
#include "Disk.h"
#include "ErrorLog.h"
#include "FtpRemoteFolder.h"
#include "FtpSettings.h"
#include "GenerationRun.h"
#include "IniDocument.h"
#include "LatestBlock.h"
#include "OutputFolder.h"
#include "PasswordProtection.h"
#include "Project.h"
#include "ProjectFile.h"
#include "Publisher.h"
#include "RunHost.h"
#include "ScheduleList.h"
#include "ScheduleTime.h"
#include "SftpRemoteFolder.h"
#include "SftpSettings.h"
#include "Terminal.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <array>
#include <cstdio>
#include <optional>

using namespace ScheduleKeys;

int programRandomIndex(int bound)
{
    // Braces: with parentheses some compilers read this line as the declaration of a function.
    static QRandomGenerator generator{quint32(QDateTime::currentMSecsSinceEpoch())};
    return bound <= 1 ? 0 : int(generator.bounded(quint32(bound)));
}

void RemoveScheduledFile(QByteArrayView name, QByteArrayList& waiting, QByteArrayList& types)
{
    for (qsizetype i = 0; i < waiting.size(); ++i) {
        if (TextHelpers::pathsEqual(waiting[i], name)) {
            waiting.removeAt(i);
            if (i < types.size()) {
                types.removeAt(i);
            }
            return;
        }
    }
}

bool ReadProjectConnection(const QString& projectPath, FtpClientSettings* ftp, SftpClientSettings* sftp, bool* usesSftp,
                           QString* remoteDirectory, QString* error, int* sessions)
{
    QByteArray bytes;
    if (Disk::current().look(projectPath, Disk::Links::Followed).exists() &&
        !TextFile::readBytes(projectPath, &bytes, error)) {
        return false;
    }
    const ProjectSettings stored = StoredFtpSettings(IniDocument::fromBytes(bytes));
    *usesSftp = UsesSftp(stored);
    if (!(*usesSftp ? CheckSftpSettings(stored, error) : CheckFtpPasswords(stored, error))) {
        *error = projectPath + QStringLiteral(": ") + *error;
        return false;
    }
    if (*usesSftp) {
        ApplySftpSettings(stored, *sftp);
    } else {
        ApplyFtpSettings(stored, *ftp);
    }
    *remoteDirectory = RemoteDirectory(stored.FTPDirectory);
    if (sessions) {
        *sessions = stored.FTPConnections;
    }
    return true;
}

bool ReadProjectFtpSettings(const QString& projectPath, FtpClientSettings* settings, QString* remoteDirectory,
                            QString* error)
{
    SftpClientSettings unused;
    bool usesSftp = false;
    return ReadProjectConnection(projectPath, settings, &unused, &usesSftp, remoteDirectory, error);
}

namespace {

// The host of a scheduled project's generation run: nobody answers, every message is kept for the
// log. Questions are answered No, "File Already Exists" with Overwrite All.
class SilentRunHost : public RunHost
{
public:
    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon icon,
                              MessageButtons buttons) override
    {
        (void)icon;
        messages.append(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    bool showSummary(const QList<SummaryRow>& rows) override
    {
        (void)rows;
        return true;
    }
    OverwriteAnswer askOverwrite(const QString& path) override
    {
        (void)path;
        return OverwriteAnswer::OverwriteAll;
    }
    void processEvents() override
    {
        if (pendingWork) {
            pendingWork();
        }
    }

    QStringList messages;
    std::function<void()> pendingWork;
};

// The values of a one-column list of a section (NumberedList.h), empty names left out (they name no
// article).
QByteArrayList numberedValues(const IniDocument& ini, QByteArrayView section, const char* countKey, const char* prefix)
{
    QByteArrayList values;
    for (const qsizetype n : readCountedList(ini, section, countKey, {prefix}).numbers) {
        QByteArray value = ini.value(section, numbered(prefix, n));
        if (!value.isEmpty()) {
            values.append(std::move(value));
        }
    }
    return values;
}

// Removes every key prefix<n> with n >= from.
void removeNumberedFrom(IniDocument& ini, QByteArrayView section, const char* prefix, qsizetype from)
{
    const QByteArray upperPrefix = TextHelpers::upperAscii(QByteArrayView(prefix));
    for (const QByteArray& key : ini.keys(section)) {
        const QByteArray upper = TextHelpers::upperAscii(key);
        if (!upper.startsWith(upperPrefix) || upper.size() == upperPrefix.size()) {
            continue;
        }
        bool ok = false;
        const qlonglong n = upper.sliced(upperPrefix.size()).toLongLong(&ok);
        if (ok && n >= from) {
            ini.removeKey(section, key);
        }
    }
}

void writeNumbered(IniDocument& ini, QByteArrayView section, const char* prefix, const QByteArrayList& values)
{
    for (qsizetype n = 0; n < values.size(); ++n) {
        ini.setValue(section, numbered(prefix, n), values[n]);
    }
    removeNumberedFrom(ini, section, prefix, values.size());
}

using FrequencyTimes = std::array<double, ScheduleTime::FrequencyCount>;

// A section's waiting articles as a turn reads them: the names with their frequency types side by
// side, and the members of each frequency in list order.
struct WaitingArticles
{
    QByteArrayList files;
    QByteArrayList types;
    std::array<QByteArrayList, ScheduleTime::FrequencyCount> byFrequency;
};

// What a turn publishes: at most one article per due frequency, and which frequencies did publish.
struct TurnPicks
{
    QByteArrayList files;
    std::array<bool, ScheduleTime::FrequencyCount> frequencies{};
};

// The entries of the list; one without a name is left out (it names no article, and the section is
// rewritten without it).
WaitingArticles readWaitingArticles(const IniDocument& ini, QByteArrayView section, const NumberedList& list)
{
    WaitingArticles waiting;
    for (const qsizetype n : list.numbers) {
        const QByteArray file = ini.value(section, numbered(File, n));
        if (file.isEmpty()) {
            continue;
        }
        const QByteArray type = ini.value(section, numbered(ScheduleType, n), QByteArrayLiteral("0"));
        waiting.files.append(file);
        waiting.types.append(type);
        for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
            if (type == QByteArray::number(k)) {
                waiting.byFrequency[size_t(k)].append(file);
            }
        }
    }
    return waiting;
}

// When each frequency last published; one that never did counts from now, so it is not due yet.
// False with readLastUploaded's message when a value is not a date and time.
bool lastPublishedTimes(const IniDocument& ini, QByteArrayView section, double nowDays, const QString& listPath,
                        FrequencyTimes* last, QString* error)
{
    for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
        std::optional<double> days;
        if (!readLastUploaded(ini, section, k, listPath, &days, error)) {
            return false;
        }
        (*last)[size_t(k)] = days.value_or(nowDays);
    }
    return true;
}

// The section after a turn that picked something: the picking frequencies published now, the picks
// left the waiting list and joined the published one.
void recordTurn(IniDocument& ini, QByteArrayView section, double nowDays, const TurnPicks& picks,
                const WaitingArticles& waiting, const QByteArrayList& published)
{
    for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
        if (picks.frequencies[size_t(k)]) {
            ini.setValue(section, numbered(LastUploaded, k), ScheduleTime::formatTimeValue(nowDays));
        }
    }
    if (waiting.files.isEmpty()) {
        ini.removeKey(section, NrFiles);
    } else {
        ini.setValue(section, NrFiles, QByteArray::number(waiting.files.size()));
    }
    writeNumbered(ini, section, File, waiting.files);
    writeNumbered(ini, section, ScheduleType, waiting.types);
    ini.setValue(section, TotalUploaded, QByteArray::number(published.size()));
    writeNumbered(ini, section, AlreadyUploadedTXT, published);
}

QStringList decodedAll(const QByteArrayList& names)
{
    QStringList decoded;
    for (const QByteArray& name : names) {
        decoded.append(CodePage::decode(name));
    }
    return decoded;
}

class ScheduledRun
{
public:
    ScheduledRun(const ScheduledRunOptions& options, ScheduleList& list, ErrorLog& log, ScheduledRunResult& result)
        : m_options(options), m_list(list), m_log(log), m_result(result)
    {
        m_host.pendingWork = options.processEvents;
    }

    void serve(const QString& projectPath, const QByteArray& section)
    {
        m_host.messages.clear();
        QString error;
        m_projectPath = projectPath;
        m_sentInClear = false;
        const bool ok = turn(projectPath, section, &error);
        if (m_sentInClear) {
            const QDateTime when = now();
            if (m_log.addNoticeOncePerDay(projectPath, ClearTextNotice(), when)) {
                report(ErrorLog::noticeText(projectPath, ClearTextNotice(), when));
            }
        }
        if (m_publisher && !m_publisher->close()) {
            // The pages went up; only the record of them could not be written.
            m_host.messages.append(m_publisher->errorString());
        }
        m_publisher.reset();
        m_folder->close();
        // Every message the project or its run would have shown, then the error that ended the turn
        // (when it is not one of those messages already).
        QStringList entries = m_host.messages;
        if (!ok && !error.isEmpty() && !entries.contains(error)) {
            entries.append(error);
        }
        if (!ok && entries.isEmpty()) {
            entries.append(QStringLiteral("The scheduled turn did not complete."));
        }
        for (const QString& message : entries) {
            const QDateTime when = now();
            m_log.addEntry(projectPath, message, when);
            report(ErrorLog::entryText(projectPath, message, when).trimmed());
            ++m_result.entries;
        }
        if (!ok) {
            ++m_result.failedProjects;
        }
    }

private:
    QDateTime now() const { return m_options.clock ? m_options.clock() : QDateTime::currentDateTime(); }
    void report(const QString& line) const
    {
        if (m_options.report) {
            m_options.report(line);
        } else {
            Terminal::print(stderr, line + u'\n');
        }
    }
    int randomIndex(int bound) const
    {
        const int r = m_options.randomIndex ? m_options.randomIndex(bound) : programRandomIndex(bound);
        return qBound(0, r, bound - 1);
    }
    bool fail(QString* error, const QString& message) const
    {
        *error = message;
        return false;
    }

    bool turn(const QString& projectPath, const QByteArray& section, QString* error);
    bool openProject(const QString& projectPath, Project* project, QString* remoteDirectory, QString* error);
    bool connectToServer(const QString& remoteDirectory, QString* error);
    TurnPicks pickDueArticles(double nowDays, const FrequencyTimes& last, WaitingArticles& waiting) const;
    [[nodiscard]] bool recordPicks(const QByteArray& section, double nowDays, const TurnPicks& picks,
                                   const WaitingArticles& waiting, QByteArrayList& published, QString* error);
    [[nodiscard]] bool writeSchedule(QString* error);

    bool publish(Project& project, const QStringList& articles, QString* error);
    bool generate(Project& project, const QStringList& articles, RunState* state, QString* error);
    bool uploadArticlePages(const Project& project, const QStringList& articlePages);
    bool sendAll(const QStringList& paths, SendWhen when);
    bool uploadFailed(QString* error) const;
    bool refreshLatestBlocks(const Project& project, const QStringList& articlePages, const QString& outputFolder,
                             QString* error);
    bool uploadDirectoryPages(const Project& project, QString* error);
    bool uploadLinkedPage(const Project& project, const QString& outputFolder, QString* error);
    bool uploadSiteFiles(const QStringList& paths, QString* error);

    const ScheduledRunOptions& m_options;
    ScheduleList& m_list;
    ErrorLog& m_log;
    ScheduledRunResult& m_result;
    FtpClient m_client;
    FtpRemoteFolder m_ftpFolder{m_client};
    SftpClient m_sftpClient;
    SftpRemoteFolder m_sftpFolder{m_sftpClient};
    RemoteFolder* m_folder = &m_ftpFolder; // the current turn's, by the project's protocol
    std::optional<Publisher> m_publisher;  // the current turn's session and uploads
    int m_sessions = 1;                    // the project's FTPConnections
    QString m_projectPath;
    bool m_sentInClear = false; // the turn's session went on in clear text, as "if offered" allows
    SilentRunHost m_host;
};

// One project's turn: pick what is due, record it in the list at once, then publish. A section
// without waiting articles is removed; one with nothing due keeps its entries exactly as they are.
// Picks that an earlier turn recorded but did not publish (it was killed, or the upload failed) are
// published first, even when nothing is due now.
bool ScheduledRun::turn(const QString& projectPath, const QByteArray& section, QString* error)
{
    IniDocument& ini = m_list.document();
    Project project;
    QString remoteDirectory;
    if (!openProject(projectPath, &project, &remoteDirectory, error)) {
        return false;
    }
    QByteArrayList published = numberedValues(ini, section, TotalUploaded, AlreadyUploadedTXT);
    if (!connectToServer(remoteDirectory, error)) {
        return false;
    }

    const bool pending = ini.hasKey(section, PublishPending);
    const NumberedList waitingList = readCountedList(ini, section, NrFiles, {File, ScheduleType});
    const qsizetype count = waitingList.count;
    TurnPicks picks;
    if (count > 0) {
        const double nowDays = ScheduleTime::toOleDate(now());
        FrequencyTimes last{};
        if (!lastPublishedTimes(ini, section, nowDays, m_list.path(), &last, error)) {
            return false;
        }
        WaitingArticles waiting = readWaitingArticles(ini, section, waitingList);
        picks = pickDueArticles(nowDays, last, waiting);
        if (!picks.files.isEmpty() && !recordPicks(section, nowDays, picks, waiting, published, error)) {
            return false;
        }
    }
    if (picks.files.isEmpty() && !pending) {
        // Nothing to publish, but a page the server lost or holds cut short is put back now, not with
        // the next pick (which may be a month away).
        if (!published.isEmpty()) {
            // Looked at only: a turn that builds nothing makes no folder.
            const QString outputFolder = wantedOutputFolder(project.settings.TargetDirectory, dataFolder());
            const bool repaired = m_publisher->repairRecorded(outputFolder);
            if (uploadFailed(error) || !repaired) {
                return false;
            }
        }
        if (count == 0) {
            ini.eraseSection(section);
        }
        m_folder->close();
        return true;
    }
    if (!publish(project, decodedAll(published), error)) {
        return false;
    }
    // Written with the rest of the list when the run ends; a kill before that only publishes again.
    ini.removeKey(section, PublishPending);
    if (count == 0) {
        ini.eraseSection(section);
    }
    m_folder->close();
    return true;
}

// Moves the picks from the waiting to the published articles and writes the list before anything is
// published, with the mark that the picks still wait for their upload.
bool ScheduledRun::recordPicks(const QByteArray& section, double nowDays, const TurnPicks& picks,
                               const WaitingArticles& waiting, QByteArrayList& published, QString* error)
{
    IniDocument& ini = m_list.document();
    published += picks.files;
    const IniDocument unrecorded = ini;
    recordTurn(ini, section, nowDays, picks, waiting, published);
    ini.setValue(section, PublishPending, "1");
    if (!writeSchedule(error)) {
        // Published without a record, the pick would be picked and published again, and its page
        // would stand on the server linked from no directory page: the turn ends here instead.
        ini = unrecorded;
        return false;
    }
    return true;
}

// Sets the client up from the project file's FTP settings, then loads the project for a scheduled
// build: no articles listed, no entries carried from an earlier build.
bool ScheduledRun::openProject(const QString& projectPath, Project* project, QString* remoteDirectory, QString* error)
{
    // A project file that is gone would load as an empty project and fail later with a less clear
    // message; the outcome is the same: one entry, the section kept.
    if (!Disk::current().look(projectPath, Disk::Links::Followed).isFile()) {
        return fail(error, QStringLiteral("The project file ") + projectPath + QStringLiteral(" does not exist."));
    }

    FtpClientSettings& client = m_client.settings();
    client = FtpClientSettings();
    client.connectTimeoutMs = m_options.connectTimeoutMs;
    client.readTimeoutMs = m_options.readTimeoutMs;
    client.conversationLog = m_options.conversationLog;
    client.notice = [this](const QString& line) {
        if (line != ClearTextNotice()) { // logged once a day as a notice of the project's (serve())
            report(line);
        }
    };
    // Nobody is asked anything here: no passphrase prompt, and a host key nobody vouches for is refused.
    SftpClientSettings& sftp = m_sftpClient.settings();
    sftp = SftpClientSettings();
    CarryConnectionOptions(client, sftp);
    bool usesSftp = false;
    if (!ReadProjectConnection(projectPath, &client, &sftp, &usesSftp, remoteDirectory, error, &m_sessions)) {
        return false;
    }
    m_folder = usesSftp ? static_cast<RemoteFolder*>(&m_sftpFolder) : &m_ftpFolder;

    project->AutoRun = true;
    if (!LoadProject(*project, projectPath, m_host)) {
        // LoadProject has said why, through the host.
        return fail(error, m_host.messages.isEmpty() ? QStringLiteral("The project file ") + projectPath +
                                                           QStringLiteral(" could not be loaded.")
                                                     : QString());
    }
    project->AutoRun = true;
    project->FilesListBox.clear();
    project->continuation.HeadlineList.clear();
    project->continuation.FileNameList.clear();
    project->continuation.DescriptionList.clear();
    return true;
}

// Opens the turn's upload session (tried again on a passing failure, like a transfer).
bool ScheduledRun::connectToServer(const QString& remoteDirectory, QString* error)
{
    PublishOptions publishing;
    publishing.projectPath = m_projectPath;
    publishing.log = [this](const QString& line) { report(line); };
    publishing.retryPausesMs = m_options.retryPausesMs;
    publishing.sessions = m_sessions;
    publishing.moreSessions =
        m_folder == &m_ftpFolder ? FtpSessionsLike(m_client.settings()) : SftpSessionsLike(m_sftpClient.settings());
    publishing.conversationLog = m_options.conversationLog;
    // Any session of the turn that went on in clear text counts, not only the first: the log says it
    // once as the project's notice (serve()).
    publishing.notice = [this](const QString& line) {
        if (line == ClearTextNotice()) {
            m_sentInClear = true;
        } else {
            report(line);
        }
    };
    publishing.progress = [this](const QString&, int, int) { m_host.processEvents(); }; // marks progress
    m_publisher.emplace(*m_folder, publishing);
    if (!m_publisher->open(remoteDirectory)) {
        return fail(error, m_publisher->errorString());
    }
    // Nobody watches a scheduled run: the log says it, as a notice (serve()).
    m_sentInClear = m_sentInClear || (m_folder == &m_ftpFolder && m_client.security().sentInClear);
    return true;
}

// Each frequency whose threshold has passed since it last published gives one of its members, at
// random; the pick leaves the waiting list.
TurnPicks ScheduledRun::pickDueArticles(double nowDays, const FrequencyTimes& last, WaitingArticles& waiting) const
{
    TurnPicks picks;
    for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
        const QByteArrayList& members = waiting.byFrequency[size_t(k)];
        if (nowDays - last[size_t(k)] >= *ScheduleTime::DueThreshold(k) && !members.isEmpty()) {
            const QByteArray& file = members[randomIndex(int(members.size()))];
            picks.files.append(file);
            RemoveScheduledFile(file, waiting.files, waiting.types);
            picks.frequencies[size_t(k)] = true;
        }
    }
    return picks;
}

// Written at once, so that a later failure (or a crash) cannot make the turn pick again.
bool ScheduledRun::writeSchedule(QString* error)
{
    QString cause;
    if (m_list.writeIfChanged(&cause)) {
        return true;
    }
    return fail(error, QStringLiteral("The schedule list could not be written, so nothing was published in this "
                                      "turn.\r\n\r\n") +
                           cause);
}

// Builds the site from every published article and puts on the server what it lacks or what
// changed: new article pages, the refreshed site pages, the directory pages, the linked page, then
// the sitemap and the feed.
bool ScheduledRun::publish(Project& project, const QStringList& articles, QString* error)
{
    // The session that checked the server stays open through the rebuild (well under a second for ten
    // thousand articles); it is opened again only when the server closed it meanwhile.
    RunState state;
    if (!generate(project, articles, &state, error)) {
        return false;
    }
    if (!m_publisher->resume()) {
        return fail(error, m_publisher->errorString());
    }
    const bool steps = uploadArticlePages(project, state.ArticlePagePaths) &&
                       refreshLatestBlocks(project, state.ArticlePagePaths, state.OutputFolder, error) &&
                       uploadDirectoryPages(project, error) && uploadLinkedPage(project, state.OutputFolder, error) &&
                       uploadSiteFiles(state.SiteFilePaths, error);
    if (steps) {
        m_publisher->removeWithdrawn(state.WithdrawnSiteFiles);
    }
    return !uploadFailed(error) && steps;
}

// Sends the files that need it; false only when the server can no longer be reached (a file refused
// for good is kept in the publisher's failures and the turn goes on).
bool ScheduledRun::sendAll(const QStringList& paths, SendWhen when)
{
    QList<PublishFile> files;
    for (const QString& path : paths) {
        files.append({path, TextHelpers::fileNameOf(path), when});
    }
    m_publisher->send(files);
    return !m_publisher->unreachable();
}

// Every file that could not be sent, one per line, as the turn's error.
bool ScheduledRun::uploadFailed(QString* error) const
{
    if (!m_publisher || m_publisher->failures().isEmpty()) {
        return false;
    }
    // after an error of its own the turn may have met (a LATEST page that could not be refreshed)
    *error = error->isEmpty() ? m_publisher->errorString() : *error + u'\n' + m_publisher->errorString();
    return true;
}

bool ScheduledRun::generate(Project& project, const QStringList& articles, RunState* state, QString* error)
{
    project.FilesListBox = articles;
    RunPhases phases = m_options.phases ? m_options.phases() : directoryPhases();
    phases.uploadOrSchedule = nullptr;
    const qsizetype messagesBefore = m_host.messages.size();
    RunResult result = runGenerationWithState(project, m_host, RunStart::Scheduled, phases);
    if (result.outcome != RunOutcome::Completed) {
        return fail(error, m_host.messages.size() > messagesBefore
                               ? QString()
                               : QStringLiteral("The generation run of the project did not complete."));
    }
    *state = std::move(result.state);
    return true;
}

// Article pages are put when the server lacks them or holds another size: published pages do not
// change, but one cut short by an earlier failure is repaired. With "Upload only pages that changed"
// a page whose content differs from what was last sent goes too.
bool ScheduledRun::uploadArticlePages(const Project& project, const QStringList& articlePages)
{
    return sendAll(articlePages,
                   project.settings.UploadChangedOnly ? SendWhen::Changed : SendWhen::MissingOrSizeDiffers);
}

// The run's copy of the linked page, when it made one.
QString linkedPageCopy(const Project& project, const QString& outputFolder)
{
    const QString name = TextHelpers::fileNameOf(project.settings.LinkToAD);
    const QString path = TextHelpers::WithTrailingSeparator(outputFolder) + name;
    return project.settings.chkLinkToAD && !name.isEmpty() && Disk::current().look(path, Disk::Links::Followed).isFile()
               ? path
               : QString();
}

// The linked page may also be one whose LATEST block is refreshed. Its copy in the output folder, made
// by the run before the refresh and uploaded after, then gets the fresh block too, and the user's page
// is not uploaded under the same name first: the page on the server carries the fresh list of
// directory pages and the fresh LATEST block.
bool ScheduledRun::refreshLatestBlocks(const Project& project, const QStringList& articlePages,
                                       const QString& outputFolder, QString* error)
{
    if (!project.settings.chkUseFRESH) {
        return true;
    }
    const QString linkedCopy = linkedPageCopy(project, outputFolder);
    for (const QString& page : project.FilesToUpdate) {
        if (!UpdateLatest(project, page, articlePages, error)) {
            return false;
        }
        if (!linkedCopy.isEmpty() && TextHelpers::pathsEqual(page, project.settings.LinkToAD)) {
            if (linkedCopy != page && !UpdateLatest(project, linkedCopy, articlePages, error)) {
                return false;
            }
            continue;
        }
        if (!sendAll({page}, SendWhen::Always)) {
            return false;
        }
    }
    return true;
}

// The directory pages are rebuilt every turn, mostly the same as before: one that the server holds as
// this program last sent it is not sent again.
bool ScheduledRun::uploadDirectoryPages(const Project& project, QString* error)
{
    (void)error;
    return sendAll(project.AutoDirectoryPagePaths, SendWhen::Changed);
}

bool ScheduledRun::uploadLinkedPage(const Project& project, const QString& outputFolder, QString* error)
{
    if (!project.settings.chkLinkToAD) {
        return true;
    }
    const QString path = linkedPageCopy(project, outputFolder);
    (void)error;
    return path.isEmpty() || sendAll({path}, SendWhen::Always);
}

// The sitemap and the feed, after the pages they describe.
bool ScheduledRun::uploadSiteFiles(const QStringList& paths, QString* error)
{
    (void)error;
    return sendAll(paths, SendWhen::Always);
}

} // namespace

bool RunScheduledUploads(const ScheduledRunOptions& options, ScheduledRunResult* result, QString* error)
{
    ScheduledRunResult local;
    ScheduledRunResult& out = result ? *result : local;
    out = ScheduledRunResult();
    const auto report = [&](const QString& line) {
        if (options.report) {
            options.report(line);
        } else {
            Terminal::print(stderr, line + u'\n');
        }
    };

    const QString schedulePath = scheduleFilePath();
    ScheduleLock lock(schedulePath);
    if (!lock.acquire(options.lockTimeoutMs, error)) {
        // Nothing else would tell the user that every scheduled run from now on waits for a hung one.
        if (const QString stalled = lock.stalledHolder(options.stalledLockMs); !stalled.isEmpty()) {
            ErrorLog log;
            QString logError;
            if (log.load(ErrorLog::defaultPath(), &logError)) {
                log.addEntry(schedulePath, stalled, options.clock ? options.clock() : QDateTime::currentDateTime());
                (void)log.save(&logError);
            }
            if (error) {
                *error = stalled;
            }
        }
        return false;
    }
    // Every item a project's turn moves on with marks the lock file, for a copy that waits for it.
    ScheduledRunOptions marking = options;
    marking.processEvents = [&lock, pending = options.processEvents] {
        lock.showProgress();
        if (pending) {
            pending();
        }
    };
    ScheduleList list;
    if (!list.read(schedulePath, error)) {
        return false;
    }

    ErrorLog log;
    QString logError;
    if (!log.load(ErrorLog::defaultPath(), &logError)) {
        report(logError);
    }

    const QByteArrayList sections = list.document().sectionNames();
    ScheduledRun run(marking, list, log, out);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const QString projectPath = CodePage::decode(sections[i]);
        const QString status =
            QStringLiteral("Uploading files for \"") + TextHelpers::fileNameOf(projectPath) + QStringLiteral("\"...");
        report(status + QStringLiteral(" (") + QString::number(i + 1) + u'/' + QString::number(sections.size()) + u')');
        if (options.progress) {
            options.progress(status, int(i + 1), int(sections.size()));
        }
        marking.processEvents();
        run.serve(projectPath, sections[i]);
        ++out.projects;
    }

    if (!log.save(&logError)) {
        report(logError);
    }
    QString writeError;
    if (!list.writeIfChanged(&writeError)) {
        report(writeError);
    }
    return true;
}
