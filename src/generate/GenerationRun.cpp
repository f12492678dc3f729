#include "GenerationRun.h"

#include "ArticlePage.h"
#include "ArticlePageRecord.h"
#include "ArticleReader.h"
#include "ArticleTemplate.h"
#include "CodePage.h"
#include "DataFolder.h"
#include "Disk.h"
#include "ExistingPages.h"
#include "OutputFolder.h"
#include "OutputFolderLock.h"
#include "PageName.h"
#include "PreparedArticles.h"
#include "ProtectedInputs.h"
#include "SafeSave.h"
#include "SummaryRows.h"
#include "TextHelpers.h"
#include "WordDocument.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

const QString Warning = QStringLiteral("Warning");

void warn(RunHost& host, const QString& text)
{
    host.showMessage(Warning, text, MessageIcon::Warning, MessageButtons::Ok);
}

bool isFile(const QString& path)
{
    return !path.isEmpty() && Disk::current().look(path, Disk::Links::Followed).isFile();
}

// The checks that stop a run before anything changes; the first that fails shows its message.
bool passesChecks(const Project& project, RunHost& host)
{
    const ProjectSettings& s = project.settings;
    if (s.TargetDirectory.trimmed().isEmpty()) {
        warn(host, QStringLiteral("The output folder is empty! Please check to make sure that you entered a "
                                  "correct output folder."));
        return false;
    }
    if (!isFile(s.HTMLTemplate)) {
        warn(host, QStringLiteral("The template file does not exist! Please check to make sure that you entered a "
                                  "correct template file."));
        return false;
    }
    // The directory template is the "article template" of the window and the project file, and the
    // message calls it so.
    if (!s.DirectoryTemplate.trimmed().isEmpty() && !isFile(s.DirectoryTemplate)) {
        warn(host, QStringLiteral("The article template file does not exist! Please check to make sure that you "
                                  "entered a correct article template file."));
        return false;
    }
    if (project.FilesListBox.isEmpty()) {
        warn(host, QStringLiteral("Please select at least one text file to use in the \"My Articles\" page!"));
        return false;
    }
    // Pages are named "name" + extension inside the output folder: an extension with a folder
    // separator would put them elsewhere.
    if (extensionHoldsSeparator(s.FileExtension)) {
        warn(host, QStringLiteral("The extension of produced files must not contain \"/\" or \"\\\". Please "
                                  "choose an extension such as \".html\".\n\n") +
                       s.FileExtension);
        return false;
    }
    return true;
}

// (done * 100) / total to the nearest whole number, halves to the even neighbour.
int progressPercent(qint64 done, qint64 total)
{
    const qint64 scaled = done * 100;
    qint64 q = scaled / total;
    const qint64 twiceRemainder = 2 * (scaled % total);
    if (twiceRemainder > total || (twiceRemainder == total && (q % 2) != 0)) {
        ++q;
    }
    return int(q);
}

void restoreControls(RunHost& host)
{
    host.setStatusVisible(false);
    host.setControlsEnabled(true);
    host.setProgressVisible(false);
}

// One run, step by step. Each step that fails has reported through the host and restored its
// controls; the run then ends there, and what was written so far stays.
class GenerationRun
{
public:
    GenerationRun(Project& project, RunHost& host, RunStart start, const RunPhases& phases)
        : m_project(project), m_settings(project.settings), m_host(host), m_phases(phases),
          m_autoRun(project.AutoRun || start == RunStart::Scheduled),
          m_processAndUpload(start == RunStart::ProcessAndUpload && !m_autoRun)
    {
    }

    RunResult run()
    {
        offerToSaveBeforeScheduling();
        if (!passesChecks(m_project, m_host) || !summaryAccepted()) {
            return {RunOutcome::Stopped, m_state};
        }
        begin();
        // Documents among the articles are converted together, with one start of the word processor;
        // the status follows the documents, and Stop ends the conversion.
        WordConverter::BatchProgress conversion;
        conversion.stopRequested = [this] { return m_host.stopRequested(); };
        conversion.converted = [this](qsizetype converted, qsizetype total) {
            m_host.setStatusText(
                QStringLiteral("Converting Word documents to text (%1 of %2)...").arg(converted).arg(total));
            m_host.setStatusVisible(true);
        };
        const WordDocumentBatch documents(m_project.FilesListBox, conversion);
        if (!loadArticleTemplate() || !noPageOverAnInput() || !writeArticlePages() || !runDirectoryPhases()) {
            return {RunOutcome::Failed, m_state};
        }
        if (m_processAndUpload && m_phases.uploadOrSchedule && !m_phases.uploadOrSchedule(m_project, m_state, m_host)) {
            restoreControls(m_host);
            return {RunOutcome::UploadIncomplete, m_state};
        }
        complete();
        return {RunOutcome::Completed, m_state};
    }

private:
    void offerToSaveBeforeScheduling();
    bool summaryAccepted();
    void begin();
    bool loadArticleTemplate();
    bool noPageOverAnInput();
    bool writeArticlePages();
    bool writeArticlesInOrder(PreparedArticles& articles);
    bool writeArticlePage(const PreparedArticle& taken);
    enum class PageMade
    {
        Already, // the page file held the page and was left alone
        Written,
        Failed // reported through the host
    };
    PageMade makePage(const PreparedArticle& taken, ExistingPages::Presence presence,
                      std::optional<PreparedArticle>* remade);
    PreparedArticle remakeInTurn(const PreparedArticle& taken);
    void keepInNewRecord(const PreparedArticle& prepared, const QByteArray& pageId);
    bool shouldWritePage(const QString& pagePath, ExistingPages::Presence presence);
    bool pageExists(const QString& pagePath, ExistingPages::Presence presence) const;
    void addToSite(const PreparedArticle& prepared);
    bool runDirectoryPhases();
    bool writePageLinks();
    void complete();
    void keepScheduledStart();

    bool failed(const QString& what)
    {
        restoreControls(m_host);
        warn(m_host, what + QStringLiteral("\n\n") + m_error);
        return false;
    }

    Project& m_project;
    const ProjectSettings& m_settings;
    RunHost& m_host;
    const RunPhases& m_phases;
    const bool m_autoRun;          // no questions, no Summary, every page written
    const bool m_processAndUpload; // "Process And Upload All Files Now!", never in a scheduled turn

    RunState m_state;
    ArticleTemplate m_articleTemplate;
    QString m_folderPrefix;        // the output folder with its trailing separator
    OutputFolderLock m_outputLock; // held until the run ends: no other build writes there meanwhile
    std::optional<ProtectedInputs> m_inputs;
    ExistingPages m_existingPages;
    qsizetype m_articleCount = 0; // the article files listed when the run began
    // Once "Overwrite All" or "Skip All" was chosen, that answer stands for every later page, also
    // for pages that do not exist yet.
    std::optional<bool> m_standingWriteAnswer;
    QStringList m_skipped; // why each article with too few lines was passed over
    qint64 m_startMs = 0;
    // What the last build made from each article (off while scheduling only), and what this run makes.
    LoadedArticlePageRecord m_lastRecord;
    std::optional<NewArticlePageRecord> m_newRecord;
    QString m_error;
    // Where scheduled turns start from, as it was when the run began (see keepScheduledStart).
    ContinuationState m_continuationBefore;
    int m_prefixBefore = 0;
};

void GenerationRun::offerToSaveBeforeScheduling()
{
    if (!m_processAndUpload || !m_settings.chkEnableSchedule || !m_project.Untitled) {
        return;
    }
    const MessageAnswer answer = m_host.showMessage(
        QStringLiteral("Question"),
        QStringLiteral("You need to save the project before scheduling files. Would you like to save now?"),
        MessageIcon::Question, MessageButtons::YesNo);
    if (answer == MessageAnswer::Yes) {
        m_host.saveProject();
    }
}

bool GenerationRun::summaryAccepted()
{
    return m_autoRun || m_host.showSummary(summaryRows(m_project));
}

void GenerationRun::begin()
{
    m_host.setProgress(0, 100);
    m_host.setProgressVisible(true);
    m_host.setControlsEnabled(false);
    m_state.ProcessAndUpload = m_processAndUpload;
    m_state.ScheduleOnly = m_processAndUpload && m_settings.chkEnableSchedule;
    m_state.PageNumber = m_settings.StartIndex;
    m_startMs = Disk::current().nowMs();
    m_host.setStatusText(QStringLiteral("Waiting..."));
    m_host.setStatusVisible(true);
    m_continuationBefore = m_project.continuation;
    m_prefixBefore = m_settings.Prefix;
    const ContinuationState& continuation = m_project.continuation;
    if (continuation.AddToLast) {
        m_state.PendingName = continuation.LHeadline;
        m_state.PageNumber = continuation.LIndex;
        m_state.Pending = int(continuation.HeadlineList.size());
    }
}

bool GenerationRun::loadArticleTemplate()
{
    if (!LoadArticleTemplate(m_settings.HTMLTemplate, &m_articleTemplate, &m_error)) {
        return failed(QStringLiteral("The article template could not be read."));
    }
    const OutputFolder output = resolveOutputFolder(m_settings.TargetDirectory, dataFolder());
    m_state.OutputFolder = output.path;
    // A registration for scheduled publishing writes no page.
    if (!m_state.ScheduleOnly && !m_outputLock.tryLock(m_state.OutputFolder, &m_error)) {
        restoreControls(m_host);
        warn(m_host, m_error);
        return false;
    }
    if (!output.warning.isEmpty()) {
        warn(m_host, output.warning);
    }
    // Pages go in under temporary names: a killed build may have left some, which no one else writes
    // while this build holds the folder.
    if (!m_state.ScheduleOnly) {
        SafeSave::removeLeftoversInFolder(m_state.OutputFolder);
    }
    m_folderPrefix = TextHelpers::WithTrailingSeparator(m_state.OutputFolder);
    m_existingPages.list(m_state.OutputFolder);
    if (!m_state.ScheduleOnly) {
        m_lastRecord.open(m_project, m_state.OutputFolder,
                          LoadedArticlePageRecord::contextOf(m_project, m_articleTemplate, m_folderPrefix), m_startMs);
    }
    m_newRecord.emplace(m_lastRecord);
    return true;
}

// Refuses the run before it writes when a page would replace one of the files it reads.
bool GenerationRun::noPageOverAnInput()
{
    m_inputs.emplace(m_project, m_state.OutputFolder);
    if (m_state.ScheduleOnly) {
        return true; // writes no page
    }
    const QString collision = m_inputs->collisionBeforeWriting(m_project);
    if (collision.isEmpty()) {
        return true;
    }
    restoreControls(m_host);
    warn(m_host, collision);
    return false;
}

bool GenerationRun::writeArticlePages()
{
    m_articleCount = m_project.FilesListBox.size();
    PreparedArticles articles(m_project.FilesListBox, m_folderPrefix, m_articleTemplate, m_settings, m_host,
                              {&m_lastRecord, m_existingPages});
    const bool written = writeArticlesInOrder(articles);
    // A record left by a run that ended part-way would lose the entries of the articles after it.
    if (written) {
        (void)m_newRecord->save(); // no record costs the next build time, never a page
    }
    return written;
}

bool GenerationRun::writeArticlesInOrder(PreparedArticles& articles)
{
    for (qsizetype i = 0; i < m_articleCount; ++i) {
        if (m_host.stopRequested()) {
            restoreControls(m_host);
            return false;
        }
        if (!writeArticlePage(articles.takeNext())) {
            return false;
        }
        m_host.setProgress(progressPercent(i + 1, m_articleCount), 100);
        m_host.processEvents();
    }
    return true;
}

// Writes the page of one article read and rendered ahead, or found in the record; an article with too
// few lines is noted and passed over. The question comes first, and whether the page is already made
// is decided after it (the user may change pages while a question is open).
bool GenerationRun::writeArticlePage(const PreparedArticle& taken)
{
    if (taken.read == ArticleReadResult::Unreadable) {
        m_error = taken.error;
        return failed(QStringLiteral("An article file could not be read."));
    }
    if (taken.read == ArticleReadResult::TooFewLines) {
        m_error = taken.error;
        m_skipped.append(m_error);
        return true;
    }
    const auto noteLatest = [this](const PreparedArticle& article) {
        m_project.LatestHeadline = article.page.headline;
        if (!article.entry.BodyLines.isEmpty()) {
            m_project.LatestParagraph = article.entry.BodyLines.first();
        }
    };
    noteLatest(taken);
    m_host.setStatusText(QStringLiteral("Saving HTML file \"") + taken.entry.PageName + QStringLiteral("\"..."));

    const ExistingPages::Presence presence = m_existingPages.presence(taken.pageName);
    const bool wanted = shouldWritePage(taken.pagePath, presence);
    std::optional<PreparedArticle> remade;
    if (wanted && !m_state.ScheduleOnly) {
        switch (makePage(taken, presence, &remade)) {
        case PageMade::Failed:
            return false;
        case PageMade::Written:
            m_existingPages.noteWritten(taken.pageName);
            ++m_state.ArticlePagesWritten;
            break;
        case PageMade::Already:
            break;
        }
    } else if (taken.recorded) {
        // A page the user kept: its entry still says what the page held when it was last found made,
        // and the next build looks at the page again before it trusts it.
        m_newRecord->keep(taken.entry.SourcePath, taken.prefixBefore, *taken.recorded);
    }
    if (taken.recorded && !remade) {
        ++m_state.PagesFromRecord;
    }
    const PreparedArticle& article = remade ? *remade : taken;
    if (remade) {
        noteLatest(article);
    }
    if (wanted || m_processAndUpload) {
        // A page the user kept is still part of what gets uploaded.
        addToSite(article);
    }
    return true;
}

// "Is this page already made?", decided here alone, in the article's turn: by one look at the page
// file (where the record can keep page identities at all), which the recorded identity judges for an
// article taken from the record, else by comparing the file with the page's bytes. A page found made
// is left alone and goes into the new record with the identity it had when it was judged; any other
// is written, an article taken from the record read and rendered first (remade). A page that was not
// there when the run began, nor written since, needs neither look nor comparison.
GenerationRun::PageMade GenerationRun::makePage(const PreparedArticle& taken, ExistingPages::Presence presence,
                                                std::optional<PreparedArticle>* remade)
{
    const QString& pagePath = taken.pagePath;
    const bool wasAbsent = presence == ExistingPages::Presence::Absent;
    // Looked at before the page is compared. A page that is written is not recorded until a later
    // build finds it unchanged: its identity from before the write could come back with a restored
    // copy of the folder, holding the old bytes.
    const FileLook pageLook = wasAbsent ? FileLook{} : Disk::current().look(pagePath);
    const QByteArray pageId =
        !wasAbsent && m_lastRecord.takesPageIdentities() ? m_lastRecord.pageIdentity(pageLook) : QByteArray();
    if (const QString collision = m_inputs->collisionAt(taken.pageName.exact, pagePath, pageLook);
        !collision.isEmpty()) {
        restoreControls(m_host);
        warn(m_host, collision);
        return PageMade::Failed;
    }
    if (taken.recorded) {
        if (!pageId.isEmpty() && pageId == taken.recorded->pageId) {
            m_newRecord->keep(taken.entry.SourcePath, taken.prefixBefore, *taken.recorded);
            return PageMade::Already;
        }
        // Written by hand, removed, made a link, or written by an earlier article of this run.
        *remade = remakeInTurn(taken);
        if ((*remade)->read != ArticleReadResult::Ok) {
            m_error = (*remade)->error;
            failed(QStringLiteral("An article file could not be read."));
            return PageMade::Failed;
        }
    }
    const PreparedArticle& prepared = *remade ? **remade : taken;
    if (!wasAbsent && Disk::current().holds(pagePath, prepared.fileBytes)) {
        keepInNewRecord(prepared, pageId);
        return PageMade::Already;
    }
    const auto mode = wasAbsent ? TextFile::WriteMode::NewFile : TextFile::WriteMode::InPlace;
    if (!TextFile::writeBytes(pagePath, prepared.fileBytes, &m_error, mode)) {
        failed(QStringLiteral("An article page could not be written."));
        return PageMade::Failed;
    }
    return PageMade::Written;
}

// The article of an entry whose page file changed, read and rendered now under the counter it had. Its
// page name and the counter after it are those the record gave (both come from the file's path, the
// settings and the counter), and the page was asked about under that name: unless the file changed
// during the build so that it no longer makes the same page, which ends the run with a message naming
// it.
PreparedArticle GenerationRun::remakeInTurn(const PreparedArticle& taken)
{
    const QString& source = taken.entry.SourcePath;
    const QByteArray sourceId = m_lastRecord.articleIdentity(source, Disk::current().look(source));
    int counter = taken.prefixBefore;
    PreparedArticle made =
        prepareArticleGuarded(source, m_folderPrefix, m_articleTemplate, m_settings, counter, &m_host);
    made.sourceId = sourceId;
    if (made.read != ArticleReadResult::Unreadable &&
        (made.read != ArticleReadResult::Ok || made.prefixAfter != taken.recorded->prefixAfter)) {
        made.read = ArticleReadResult::Unreadable;
        made.error = QStringLiteral("%1: the article changed while the site was being built. Please build again.")
                         .arg(QDir::toNativeSeparators(source));
    }
    return made;
}

void GenerationRun::keepInNewRecord(const PreparedArticle& prepared, const QByteArray& pageId)
{
    const ArticleEntry& entry = prepared.entry;
    m_newRecord->keep(entry.SourcePath, prepared.prefixBefore,
                      {.sourceId = prepared.sourceId,
                       .prefixAfter = prepared.prefixAfter,
                       .headline = entry.Headline,
                       .pageHeadline = prepared.page.headline,
                       .description = entry.Description,
                       .hasBody = !entry.BodyLines.isEmpty(),
                       .firstBodyLine = entry.BodyLines.isEmpty() ? QByteArray() : entry.BodyLines.first(),
                       .pageId = pageId,
                       .stored = {}});
}

// The "File Already Exists" decision: a scheduled run overwrites silently; otherwise a page that
// exists is asked about until an answer for all pages was given.
bool GenerationRun::shouldWritePage(const QString& pagePath, ExistingPages::Presence presence)
{
    if (m_autoRun) {
        return true;
    }
    if (m_standingWriteAnswer) {
        return *m_standingWriteAnswer;
    }
    if (!pageExists(pagePath, presence)) {
        return true;
    }
    const OverwriteAnswer answer = m_host.askOverwrite(pagePath);
    // While the question was open the user may have removed pages or made new ones: from now on every
    // page is looked at when its turn comes, not judged by the listing taken when the run began.
    m_existingPages.forget();
    switch (answer) {
    case OverwriteAnswer::Overwrite:
        return true;
    case OverwriteAnswer::Skip:
        return false;
    case OverwriteAnswer::OverwriteAll:
        m_standingWriteAnswer = true;
        return true;
    case OverwriteAnswer::SkipAll:
        m_standingWriteAnswer = false;
        return false;
    }
    return true;
}

// A name the listing holds is looked at again before anyone is asked about it: the file may have gone
// since the run began, and a symbolic link that leads nowhere is no page to keep.
bool GenerationRun::pageExists(const QString& pagePath, ExistingPages::Presence presence) const
{
    return presence != ExistingPages::Presence::Absent &&
           Disk::current().look(pagePath, Disk::Links::Followed).exists();
}

// The article's page becomes part of the site this run builds: its entry on the directory pages, and
// its place in the upload, the sitemap and the feed.
void GenerationRun::addToSite(const PreparedArticle& prepared)
{
    const ArticleEntry& entry = prepared.entry;
    m_state.ArticlePagePaths.append(prepared.pagePath);
    m_state.ArticleHeadlines.append(entry.Headline);
    m_state.ArticleDescriptions.append(entry.Description);
    ContinuationState& continuation = m_project.continuation;
    continuation.FileNameList.append(prepared.encodedPageName);
    continuation.HeadlineList.append(entry.Headline);
    continuation.DescriptionList.append(entry.Description);
    ++m_state.ArticlePagesAdded;
}

// The directory pages, the links between them and the linked page, each when wanted and provided.
bool GenerationRun::runDirectoryPhases()
{
    m_project.LatestPageName.clear();
    m_host.setStatusText(QStringLiteral("Processing article directory pages..."));
    if (!m_settings.DirectoryTemplate.trimmed().isEmpty() && !m_settings.chkNoArticles &&
        m_phases.buildDirectoryPages && !m_phases.buildDirectoryPages(m_project, m_state, m_host, &m_error)) {
        return failed(QStringLiteral("The article directory pages could not be built."));
    }
    m_host.setStatusText(QStringLiteral("Resolving links between article directory pages..."));
    if (!writePageLinks()) {
        return false;
    }
    if (m_autoRun) {
        m_project.AutoDirectoryPagePaths = m_state.DirectoryPagePaths;
    }
    if (m_settings.chkLinkToAD && isFile(m_settings.LinkToAD) && m_phases.linkPageToDirectory &&
        !m_phases.linkPageToDirectory(m_project, m_state, &m_error)) {
        return failed(QStringLiteral("The page could not be linked to the article directory pages."));
    }
    if (!m_state.ScheduleOnly && m_phases.writeSiteFiles &&
        !m_phases.writeSiteFiles(m_project, m_state, m_host, &m_error)) {
        return failed(QStringLiteral("The sitemap and the feed could not be written."));
    }
    return true;
}

// A single directory page has nobody to link to; pages that were not written are passed over, and so
// are those the directory phase wrote with their links already.
bool GenerationRun::writePageLinks()
{
    const QStringList& paths = m_state.DirectoryPagePaths;
    if (paths.size() < 2 || !m_phases.writePageLinks) {
        return true;
    }
    const qsizetype unlinked = paths.size() - std::clamp<qsizetype>(m_state.LinkedDirectoryPages, 0, paths.size());
    for (qsizetype i = 0; i < unlinked; ++i) {
        if (Disk::current().look(paths[i], Disk::Links::Followed).exists() &&
            !m_phases.writePageLinks(paths[i], int(i), paths, &m_error)) {
            return failed(QStringLiteral("The links between article directory pages could not be written."));
        }
    }
    return true;
}

void GenerationRun::complete()
{
    m_host.setStatusText(QStringLiteral("Completed!"));
    if (!m_skipped.isEmpty()) {
        warn(m_host, QStringLiteral("These articles have too few lines to make a page and were skipped:\n\n") +
                         m_skipped.join(u'\n'));
    }
    const qsizetype total = m_articleCount;
    if (!m_autoRun) {
        // The articles that made a page (or kept the one there): those skipped were named just now, and
        // a build that only schedules writes no article page at all.
        const qsizetype counted = total - m_skipped.size();
        const QString what = m_state.ScheduleOnly ? QStringLiteral("scheduled") : QStringLiteral("processed");
        const QString count = counted == 1
                                  ? QStringLiteral("1 file has")
                                  : QLocale::system().toString(qlonglong(counted)) + QStringLiteral(" files have");
        const QString text = count + QStringLiteral(" been ") + what + u'.';
        m_host.showMessage(QStringLiteral("Information"), text, MessageIcon::Information, MessageButtons::Ok);
    }
    restoreControls(m_host);
    m_project.ADPage = TextHelpers::WithTrailingSeparator(m_settings.TargetDirectory) + m_state.LastDirectoryPageName;
    m_project.continuation.AddToLast = true;
    m_project.Unchanged = false;
    // Prefix grows by the number of article files, whether or not the counter was used.
    m_project.settings.Prefix = int(qint64(m_settings.Prefix) + total);
    if (m_state.ScheduleOnly) {
        keepScheduledStart();
    }
    m_host.projectChanged();
}

// A run that registers the articles for scheduled publishing writes no page, and every scheduled turn
// builds the site from the project's continuation and prefix counter: the run leaves both as they
// were, so that saving the project afterwards changes nothing a turn publishes (a turn starting on a
// later directory page would never build or upload the earlier ones).
void GenerationRun::keepScheduledStart()
{
    m_project.continuation = m_continuationBefore;
    m_project.settings.Prefix = m_prefixBefore;
    m_project.UpdateADPage();
}

} // namespace

RunResult runGenerationWithState(Project& project, RunHost& host, RunStart start, const RunPhases& phases)
{
    return GenerationRun(project, host, start, phases).run();
}

RunOutcome runGeneration(Project& project, RunHost& host, RunStart start, const RunPhases& phases)
{
    return runGenerationWithState(project, host, start, phases).outcome;
}
