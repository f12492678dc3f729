/*
 * Works through the schedule list, in which each section is named after a project file and holds
 * its waiting and published articles. For each section it logs in to the project's server, picks
 * at most one due article per frequency, records the picks, builds the project with all its
 * published articles and uploads the result. One client and one silent host serve all sections, so
 * both are reset at the start of a turn. The list is written before the build starts, and a failed
 * project ends only its own turn: its messages go to the error log and the next section follows.
 */
#include "ScheduledRun.h"

#include "CodePage.h"
#include "DataFolder.h"
#include "DirectoryPhases.h"
#include "ErrorLog.h"
#include "FtpSettings.h"
#include "GenerationRun.h"
#include "IniDocument.h"
#include "LatestBlock.h"
#include "OutputFolder.h"
#include "PasswordProtection.h"
#include "Project.h"
#include "ProjectFile.h"
#include "RunHost.h"
#include "ScheduleList.h"
#include "ScheduleTime.h"
#include "Terminal.h"
#include "TextFile.h"
#include "TextHelpers.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <cstdio>
#include <optional>

using namespace ScheduleKeys;

// The generator is seeded once, on the first call, and then carries on, so that calls within the
// same millisecond do not repeat a number. A bound of 0 or 1 gives 0.
int programRandomIndex(int bound)
{
    static QRandomGenerator generator(quint32(QDateTime::currentMSecsSinceEpoch()));
    return bound <= 1 ? 0 : int(generator.bounded(quint32(bound)));
}

// Takes out the first match only, so a file listed twice stays in the list once. The entry at the
// same index of types goes too, which keeps both lists in step; a shorter types list is allowed.
void RemoveScheduledFile(QByteArrayView name, QByteArrayList& waiting, QByteArrayList& types)
{
    for (qsizetype i = 0; i < waiting.size(); ++i) {
        if (TextHelpers::equalsCaseBlind(waiting[i], name)) {
            waiting.removeAt(i);
            if (i < types.size()) {
                types.removeAt(i);
            }
            return;
        }
    }
}

bool ReadProjectFtpSettings(const QString& projectPath, FtpClientSettings* settings, QString* remoteDirectory,
                            QString* error)
{
    QByteArray bytes;
    // A file that does not exist is read as an empty one and gives the default settings; only a
    // file that exists but cannot be read is an error.
    if (QFileInfo::exists(projectPath) && !TextFile::readBytes(projectPath, &bytes, error)) {
        return false;
    }
    const ProjectSettings stored = StoredFtpSettings(IniDocument::fromBytes(bytes));
    // Changes only what ApplyFtpSettings covers, so time-outs the caller has already put into the
    // settings stay.
    ApplyFtpSettings(stored, *settings);
    *remoteDirectory = RemoteDirectory(stored.FTPDirectory);
    return true;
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
        // The callback is optional and is empty when the caller of the run gave none.
        if (pendingWork) {
            pendingWork();
        }
    }

    // Gathers the messages of one project: serve() empties it first, and turn() and publish() look
    // at it to see whether a failure has already been explained.
    QStringList messages;
    std::function<void()> pendingWork;
};

// The numbered entries of a list in a section: the first count values, damaged counts capped by
// the keys present, empty names left out (they name no article).
QByteArrayList numberedValues(const IniDocument& ini, QByteArrayView section, const char* countKey, const char* prefix)
{
    QByteArrayList values;
    const qsizetype count = listedCount(ini, section, countKey, {prefix});
    for (qsizetype n = 0; n < count; ++n) {
        QByteArray value = ini.value(section, numbered(prefix, n));
        // Leaving out empty values closes the gaps: entries 0 and 2 with an empty 1 between them
        // come back as items 0 and 1.
        if (!value.isEmpty()) {
            values.append(std::move(value));
        }
    }
    return values;
}

// Removes every key prefix<n> with n >= from.
void removeNumberedFrom(IniDocument& ini, QByteArrayView section, const char* prefix, qsizetype from)
{
    // Keys are compared in upper case, so a key written in another case is found as well.
    const QByteArray upperPrefix = TextHelpers::upperAscii(QByteArrayView(prefix));
    for (const QByteArray& key : ini.keys(section)) {
        const QByteArray upper = TextHelpers::upperAscii(key);
        if (!upper.startsWith(upperPrefix) || upper.size() == upperPrefix.size()) {
            continue;
        }
        // The rest of the key must be a number as a whole. With from = 3, keys ending in 3 or 10
        // go, while those ending in 2 or 3a stay.
        bool ok = false;
        const qlonglong n = upper.sliced(upperPrefix.size()).toLongLong(&ok);
        if (ok && n >= from) {
            ini.removeKey(section, key);
        }
    }
}

// Writes the values as entries 0, 1, 2 and so on, then removes the higher numbers an earlier,
// longer list left behind. Two values over five old entries set 0 and 1 and remove 2 to 4; an
// empty list removes them all.
void writeNumbered(IniDocument& ini, QByteArrayView section, const char* prefix, const QByteArrayList& values)
{
    for (qsizetype n = 0; n < values.size(); ++n) {
        ini.setValue(section, numbered(prefix, n), values[n]);
    }
    removeNumberedFrom(ini, section, prefix, values.size());
}

// Serves one section after another with the same client and host. The options, list, log and
// result are held by reference and must outlive the object.
class ScheduledRun
{
public:
    ScheduledRun(const ScheduledRunOptions& options, ScheduleList& list, ErrorLog& log, ScheduledRunResult& result)
        : m_options(options), m_list(list), m_log(log), m_result(result)
    {
        m_host.pendingWork = options.processEvents;
    }

    // Runs one turn and turns its outcome into log entries. Messages are logged after a successful
    // turn too, since a run can complete and still have something to say.
    void serve(const QString& projectPath, const QByteArray& section)
    {
        m_host.messages.clear();
        QString error;
        const bool ok = turn(projectPath, section, &error);
        // A turn that fails after log-in returns with the session open; it is closed here so that
        // the next project starts without it.
        if (m_client.connected()) {
            m_client.disconnect();
        }
        // Every message the project or its run would have shown, then the error that ended the turn
        // (when it is not one of those messages already).
        QStringList entries = m_host.messages;
        // The error may be empty when the host's messages already tell the reason.
        if (!ok && !error.isEmpty() && !entries.contains(error)) {
            entries.append(error);
        }
        // A failed turn leaves at least one entry, even when nothing gave a reason.
        if (!ok && entries.isEmpty()) {
            entries.append(QStringLiteral("The scheduled turn did not complete."));
        }
        for (const QString& message : entries) {
            // One time is taken for both, so that the log and the reported line agree.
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
    // Clamped because the caller's own function may return anything: for a bound of 3, a result of
    // 7 becomes 2 and -1 becomes 0. The bound must be at least 1.
    int randomIndex(int bound) const
    {
        const int r = m_options.randomIndex ? m_options.randomIndex(bound) : programRandomIndex(bound);
        return qBound(0, r, bound - 1);
    }
    // Gives back false so that a failing step can set its error and leave in one statement.
    bool fail(QString* error, const QString& message) const
    {
        *error = message;
        return false;
    }
    bool clientFailed(QString* error) const { return fail(error, m_client.errorString()); }

    bool turn(const QString& projectPath, const QByteArray& section, QString* error);
    bool publish(Project& project, const QStringList& articles, QString* error);

    const ScheduledRunOptions& m_options;
    ScheduleList& m_list;
    ErrorLog& m_log;
    ScheduledRunResult& m_result;
    FtpClient m_client;
    SilentRunHost m_host;
};

// Serves one section: read the settings and the project, log in, find what is due, record the
// picks, then build and upload. Returns true as well when nothing is due or no files are left. On
// false, *error can be empty if the host holds the reason. Up to the picks the section is not
// changed, so a turn that fails before them leaves it as it was.
bool ScheduledRun::turn(const QString& projectPath, const QByteArray& section, QString* error)
{
    IniDocument& ini = m_list.document();
    // A project file that is gone would load as an empty project and fail later with a less clear
    // message; the outcome is the same: one entry, the section kept.
    if (!QFileInfo(projectPath).isFile()) {
        return fail(error, QStringLiteral("The project file ") + projectPath + QStringLiteral(" does not exist."));
    }

    FtpClientSettings& client = m_client.settings();
    // The client is shared by all projects, so its settings start afresh; a proxy type outside the
    // list, for example, would otherwise leave the previous project's proxy kind in place.
    client = FtpClientSettings();
    client.connectTimeoutMs = m_options.connectTimeoutMs;
    client.readTimeoutMs = m_options.readTimeoutMs;
    QString remoteDirectory;
    if (!ReadProjectFtpSettings(projectPath, &client, &remoteDirectory, error)) {
        return false;
    }

    Project project;
    project.AutoRun = true;
    if (!LoadProject(project, projectPath, m_host)) {
        // LoadProject has said why, through the host.
        return fail(error, m_host.messages.isEmpty() ? QStringLiteral("The project file ") + projectPath +
                                                           QStringLiteral(" could not be loaded.")
                                                     : QString());
    }
    // Set a second time so that it holds whatever the load has put there.
    project.AutoRun = true;
    // The lists stored with the project are not used: publish() fills in the published articles,
    // and the file names it may read afterwards should come from this build alone.
    project.FilesListBox.clear();
    project.continuation.HeadlineList.clear();
    project.continuation.FileNameList.clear();
    project.continuation.DescriptionList.clear();

    QByteArrayList published = numberedValues(ini, section, TotalUploaded, AlreadyUploadedTXT);

    // Logging in comes before the picking: when the server cannot be reached, no article is marked
    // as published and a later turn can pick it.
    if (!m_client.connectAndLogin()) {
        return clientFailed(error);
    }
    if (!remoteDirectory.isEmpty() && !m_client.changeDirectory(remoteDirectory)) {
        return clientFailed(error);
    }

    const qsizetype count = listedCount(ini, section, NrFiles, {File, ScheduleType});
    // Nothing is listed any more, so the section goes. The change reaches the file with the next
    // write of the list, at the latest at the end of the whole run.
    if (count == 0) {
        ini.eraseSection(section);
        m_client.disconnect();
        return true;
    }

    // One moment is used for the whole turn, so that every frequency is measured and stamped with
    // the same time.
    const QDateTime turnTime = now();
    const double nowDays = ScheduleTime::toOleDate(turnTime);
    std::array<double, ScheduleTime::FrequencyCount> last{};
    for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
        const QByteArray key = numbered(LastUploaded, k);
        // A frequency without a stored time counts as served just now, so no time has passed for
        // it.
        if (!ini.hasKey(section, key)) {
            last[size_t(k)] = nowDays;
            continue;
        }
        const QByteArray value = ini.value(section, key);
        const std::optional<double> days = ScheduleTime::parseTimeValue(value);
        // An unreadable time ends the turn instead of being guessed, and the section stays as it
        // was.
        if (!days) {
            return fail(error, QStringLiteral("The value \"") + CodePage::decode(value) + QStringLiteral("\" of ") +
                                   QString::fromLatin1(key) + QStringLiteral(" in ") + m_list.path() +
                                   QStringLiteral(" is not a valid date and time."));
        }
        last[size_t(k)] = *days;
    }

    // The two lists run in parallel: types[i] belongs to waiting[i]. The classes hold the same
    // files sorted by frequency, for picking.
    QByteArrayList waiting;
    QByteArrayList types;
    std::array<QByteArrayList, ScheduleTime::FrequencyCount> classes;
    for (qsizetype n = 0; n < count; ++n) {
        const QByteArray file = ini.value(section, numbered(File, n));
        if (file.isEmpty()) {
            continue; // names no article: dropped when the section is rewritten
        }
        const QByteArray type = ini.value(section, numbered(ScheduleType, n), QByteArrayLiteral("0"));
        waiting.append(file);
        types.append(type);
        for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
            // Compared as text, so a type such as "01" matches no frequency: its file stays in the
            // waiting list but joins no class.
            if (type == QByteArray::number(k)) {
                classes[size_t(k)].append(file);
            }
        }
    }

    QByteArrayList picks;
    std::array<bool, ScheduleTime::FrequencyCount> picked{};
    for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
        const QByteArrayList& members = classes[size_t(k)];
        // Times are in days: with a stored time of 45000.0 and a present one of 45001.5, 1.5 days
        // have passed, which is due when the threshold is 1.5 or less. However long the wait was,
        // a frequency gets one pick per turn.
        if (nowDays - last[size_t(k)] >= *ScheduleTime::DueThreshold(k) && !members.isEmpty()) {
            const QByteArray& file = members[randomIndex(int(members.size()))];
            picks.append(file);
            RemoveScheduledFile(file, waiting, types);
            // Counted from this turn, not from when the file fell due, so missed turns are not
            // made up for.
            last[size_t(k)] = nowDays;
            picked[size_t(k)] = true;
        }
    }

    if (picks.isEmpty()) {
        // Nothing due: the section keeps its entries exactly as they are.
        m_client.disconnect();
        return true;
    }

    // The section's new state: from here on the picks count as published.
    for (int k = 0; k < ScheduleTime::FrequencyCount; ++k) {
        // Frequencies without a pick keep their stored time and go on counting from it.
        if (picked[size_t(k)]) {
            ini.setValue(section, numbered(LastUploaded, k), ScheduleTime::formatTimeValue(last[size_t(k)]));
        }
    }
    if (waiting.isEmpty()) {
        ini.removeKey(section, NrFiles);
    } else {
        ini.setValue(section, NrFiles, QByteArray::number(waiting.size()));
    }
    // Both lists have the same length and order, so entry n of one still belongs to entry n of the
    // other after renumbering.
    writeNumbered(ini, section, File, waiting);
    writeNumbered(ini, section, ScheduleType, types);
    published += picks;
    ini.setValue(section, TotalUploaded, QByteArray::number(published.size()));
    writeNumbered(ini, section, AlreadyUploadedTXT, published);
    // Written at once, so that a later failure (or a crash) cannot make the turn pick again.
    QString writeError;
    // A failed write is only logged and the turn goes on; RunScheduledUploads tries to write the
    // list once more at its end.
    if (!m_list.writeIfChanged(&writeError)) {
        m_host.messages.append(writeError);
    }

    QStringList articles;
    // All published articles go into the build, not just the new picks, so the pages made from the
    // list cover the earlier ones too.
    for (const QByteArray& file : published) {
        articles.append(CodePage::decode(file));
    }
    // A failure from here on does not take the picks back. They stay in the published list, and a
    // later turn that gets as far as publishing sends the article pages the server still lacks.
    if (!publish(project, articles, error)) {
        return false;
    }
    m_client.disconnect();
    return true;
}

// Builds the project with the given articles and uploads over the session that turn() has opened,
// in the folder it has changed into. The first failed transfer ends it; files already sent stay on
// the server.
bool ScheduledRun::publish(Project& project, const QStringList& articles, QString* error)
{
    project.FilesListBox = articles;

    // The run's own list of article pages and its output folder, taken when the directory phase
    // starts; a run without directory pages leaves every page name in FileNameList.
    RunPhases phases = m_options.phases ? m_options.phases() : directoryPhases();
    std::optional<QStringList> articlePages;
    QString outputFolder;
    if (phases.buildDirectoryPages) {
        // The present function is copied into inner before it is replaced, and does the real work.
        // The two locals are captured by reference and filled while runGeneration runs below.
        phases.buildDirectoryPages = [inner = phases.buildDirectoryPages, &articlePages,
                                      &outputFolder](Project& p, RunState& state, RunHost& host, QString* e) {
            articlePages = state.ArticlePagePaths;
            outputFolder = state.OutputFolder;
            return inner(p, state, host, e);
        };
    }
    // The build's own upload phase is switched off, because the files are sent below through the
    // open session.
    phases.uploadOrSchedule = nullptr;
    // Messages from loading the project may be there already, so only a growing count shows that
    // the run itself has explained its failure.
    const qsizetype messagesBefore = m_host.messages.size();
    const RunOutcome outcome = runGeneration(project, m_host, RunStart::Scheduled, phases);
    if (outcome != RunOutcome::Completed) {
        return fail(error, m_host.messages.size() > messagesBefore
                               ? QString()
                               : QStringLiteral("The generation run of the project did not complete."));
    }
    // Still empty when the directory phase did not run or had no folder to give.
    if (outputFolder.isEmpty()) {
        outputFolder = resolveOutputFolder(project.settings.TargetDirectory, dataFolder());
    }
    const QString folderPrefix = TextHelpers::WithTrailingSeparator(outputFolder);
    if (!articlePages) {
        articlePages.emplace();
        for (const QByteArray& name : project.continuation.FileNameList) {
            articlePages->append(folderPrefix + CodePage::decode(name));
        }
    }

    // Every article page of the build that the server lacks.
    for (const QString& path : *articlePages) {
        const QString name = TextHelpers::fileNameOf(path);
        // A page already on the server is not sent again, even when this build has written it
        // anew; only a size of -1 leads to a transfer.
        if (m_client.size(name) == -1 && !m_client.put(path, name)) {
            return clientFailed(error);
        }
    }
    if (project.settings.chkUseFRESH) {
        for (const QString& page : project.FilesToUpdate) {
            // Each page is updated before it is sent, so the server gets the new version. A failed
            // update ends the upload before that page is sent.
            if (!UpdateLatest(project, page, *articlePages, error)) {
                return false;
            }
            if (!m_client.put(page, TextHelpers::fileNameOf(page))) {
                return clientFailed(error);
            }
        }
    }
    // Sent without asking for the size first, since an older copy on the server has to be
    // replaced.
    for (const QString& path : project.AutoDirectoryPagePaths) {
        if (!m_client.put(path, TextHelpers::fileNameOf(path))) {
            return clientFailed(error);
        }
    }
    if (project.settings.chkLinkToAD) {
        const QString name = TextHelpers::fileNameOf(project.settings.LinkToAD);
        // Only the file name of the setting is used, and the file is looked for in the output
        // folder. An empty name or a missing file is passed over without an error.
        if (!name.isEmpty() && QFileInfo(folderPrefix + name).isFile() && !m_client.put(folderPrefix + name, name)) {
            return clientFailed(error);
        }
    }
    return true;
}

} // namespace

// Returns false only when the lock or the schedule list cannot be had. Failed projects still give
// true; they are counted in the result and described in the log.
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
    // Taken before the list is read, so that reading, picking and writing all happen under the
    // lock; otherwise two runs could pick the same article.
    if (!lock.acquire(options.lockTimeoutMs, error)) {
        return false;
    }
    ScheduleList list;
    if (!list.read(schedulePath, error)) {
        return false;
    }

    ErrorLog log;
    QString logError;
    // A log that cannot be loaded is reported but does not keep the uploads from going ahead.
    if (!log.load(ErrorLog::defaultPath(), &logError)) {
        report(logError);
    }

    // The names are collected before the loop because a turn can erase its own section from the
    // document.
    const QByteArrayList sections = list.document().sectionNames();
    ScheduledRun run(options, list, log, out);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const QString projectPath = CodePage::decode(sections[i]);
        const QString status =
            QStringLiteral("Uploading files for \"") + TextHelpers::fileNameOf(projectPath) + QStringLiteral("\"...");
        report(status + QStringLiteral(" (") + QString::number(i + 1) + u'/' + QString::number(sections.size()) + u')');
        if (options.progress) {
            options.progress(status, int(i + 1), int(sections.size()));
        }
        if (options.processEvents) {
            options.processEvents();
        }
        // Whatever the outcome, the project is counted and the loop goes on with the next one.
        run.serve(projectPath, sections[i]);
        ++out.projects;
    }

    if (!log.save(&logError)) {
        report(logError);
    }
    QString writeError;
    // Catches what the turns changed without writing it, such as erased sections, and any earlier
    // write that failed.
    if (!list.writeIfChanged(&writeError)) {
        report(writeError);
    }
    return true;
}
