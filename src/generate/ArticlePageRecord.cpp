#include "ArticlePageRecord.h"

#include "CodePage.h"
#include "DataFolder.h"
#include "Disk.h"
#include "FileIdentity.h"
#include "SettingsTable.h"
#include "TextFile.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

// The first bytes of a record file; a new layout gets a new header, and older programs then ignore it.
const QByteArray recordMagic = QByteArrayLiteral("Quorvel article page record 3\n");
// key, article identity, counter step, headline, page headline, description, first body line, page
// identity, and a check of the entry's bytes before it
constexpr int fieldsPerEntry = 9;

// The check an entry ends with: a damaged entry (a disk error, an edit by hand) is not taken, so its
// texts cannot reach the pages and the project.
QByteArray entryCheck(QByteArrayView entryBytes)
{
    const quint64 check = qToLittleEndian(quint64(qHashBits(entryBytes.data(), size_t(entryBytes.size()), 0)));
    return QByteArray(reinterpret_cast<const char*>(&check), sizeof check);
}

void appendField(QByteArray& out, QByteArrayView field)
{
    const quint32 size = qToLittleEndian(quint32(field.size()));
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(field);
}

// Reads the next field into *field (pointing into data, not copied: see owned()); false past the end.
bool takeField(const QByteArray& data, qsizetype* at, QByteArray* field)
{
    quint32 size = 0;
    if (data.size() - *at < qsizetype(sizeof size)) {
        return false;
    }
    size = qFromLittleEndian<quint32>(data.constData() + *at);
    *at += sizeof size;
    if (data.size() - *at < qsizetype(size)) {
        return false;
    }
    *field = QByteArray::fromRawData(data.constData() + *at, size);
    *at += size;
    return true;
}

QByteArray owned(const QByteArray& field)
{
    return QByteArray(field.constData(), field.size());
}

// The folder part of an article's path as the list gives it (looked up for every article: plain text
// work, no QFileInfo).
QStringView folderOfArticle(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? QStringView() : QStringView(path).left(cut);
}

// The fields of a stored entry; false when it does not read as one.
bool entryFromFields(const QByteArray (&fields)[fieldsPerEntry], int prefixBefore,
                     LoadedArticlePageRecord::Entry* entry)
{
    bool stepOk = false;
    const int step = fields[2].toInt(&stepOk);
    // The page headline is "=" when it is the headline itself (the usual case, kept once), else "+" and
    // the text; the first body line "-" when there is none, else "+" and the line.
    const bool sameHeadline = fields[4] == "=";
    if (!stepOk || step < 0 || step > 1 || (!sameHeadline && !fields[4].startsWith('+')) ||
        (fields[6] != "-" && !fields[6].startsWith('+'))) {
        return false;
    }
    entry->sourceId = fields[1];
    entry->prefixAfter = prefixBefore + step;
    entry->headline = fields[3];
    entry->pageHeadline = sameHeadline ? fields[3] : fields[4].mid(1);
    entry->description = fields[5];
    entry->hasBody = fields[6] != "-";
    entry->firstBodyLine = entry->hasBody ? fields[6].mid(1) : QByteArray();
    entry->pageId = fields[7];
    return true;
}

} // namespace

QByteArray LoadedArticlePageRecord::contextOf(const Project& project, const ArticleTemplate& articleTemplate,
                                              const QString& folderPrefix)
{
    const QByteArray program = runningProgramIdentity();
    if (program.isEmpty()) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Every part with its length first, so that no two contexts run together into the same bytes.
    const auto add = [&hash](QByteArrayView part) {
        hash.addData(QByteArray(QByteArray::number(part.size()) + ':'));
        hash.addData(part);
    };
    add(recordMagic);
    add(program);
    add(qVersion());
    add(CodePage::name().toUtf8());
    add(folderPrefix.toUtf8());
    add(QByteArray::number(articleTemplate.TitleTakesHeadline));
    add(articleTemplate.text);
    // Every setting, not only those known to shape a page today, so that a setting added later
    // cannot be missed: a change to any of them costs one build in full. Not the passwords (they
    // shape no page, and the record should not hold anything derived from them), and not the prefix
    // counter, which each entry is kept under when page names carry it.
    const SettingRow& prefixRow = settingOf(&ProjectSettings::Prefix);
    for (const SettingRow& row : settingRows()) {
        const bool isSetting = row.flag.setting || row.integer.setting || row.text.setting;
        if (!isSetting || row.kind == SettingKind::Password || &row == &prefixRow) {
            continue;
        }
        add(row.key);
        add(settingText(row, project).toUtf8());
    }
    return hash.result();
}

void LoadedArticlePageRecord::open(const Project& project, const QString& outputFolder, const QByteArray& context,
                                   qint64 nowMs)
{
    m_context = context;
    m_nowMs = nowMs;
    if (context.isEmpty()) {
        return;
    }
    m_counterInNames = project.settings.chkPrefix;
    m_outputTrusted = trustsFileTimes(outputFolder);
    QSet<QString> folders;
    for (const QString& source : project.FilesListBox) {
        folders.insert(folderOfArticle(source).toString());
    }
    for (const QString& folder : std::as_const(folders)) {
        if (trustsFileTimes(folder.isEmpty() ? QStringLiteral(".") : folder)) {
            m_trustedFolders.append(folder);
        }
    }
    const QString owner =
        project.ProjectPath.isEmpty() ? QStringLiteral("untitled") : QFileInfo(project.ProjectPath).absoluteFilePath();
    const QByteArray name =
        QCryptographicHash::hash((owner + u'\n' + outputFolder).toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    m_path = dataFilePath(QStringLiteral("ArticlePageRecords/") + QString::fromLatin1(name) + QStringLiteral(".bin"));
    m_header = recordMagic + context;

    QString ignored;
    if (!TextFile::readBytes(m_path, &m_loaded, &ignored) || !m_loaded.startsWith(m_header)) {
        m_loaded.clear();
        return;
    }
    qsizetype at = m_header.size();
    QHash<QByteArray, QByteArrayView> entries;
    entries.reserve(m_loaded.size() / 256);
    while (at < m_loaded.size()) {
        const qsizetype begin = at;
        QByteArray key;
        QByteArray field;
        if (!takeField(m_loaded, &at, &key)) {
            return; // damaged: an empty record
        }
        for (int i = 1; i < fieldsPerEntry; ++i) {
            if (!takeField(m_loaded, &at, &field)) {
                return;
            }
        }
        entries.insert(key, QByteArrayView(m_loaded.constData() + begin, at - begin));
    }
    m_entries = std::move(entries);
}

QByteArray LoadedArticlePageRecord::keyOf(const QString& source, int prefixBefore) const
{
    return source.toUtf8() + '\0' + (m_counterInNames ? QByteArray::number(prefixBefore) : QByteArray("-"));
}

QByteArray LoadedArticlePageRecord::articleIdentity(const QString& source, const FileLook& look) const
{
    if (!isOn()) {
        return {};
    }
    const QStringView folder = folderOfArticle(source);
    const bool trusted = std::any_of(m_trustedFolders.cbegin(), m_trustedFolders.cend(),
                                     [folder](const QString& trustedFolder) { return trustedFolder == folder; });
    return fileIdentity(look, {.nowMs = m_nowMs, .trustedFolder = trusted});
}

QByteArray LoadedArticlePageRecord::pageIdentity(const FileLook& look) const
{
    if (!takesPageIdentities()) {
        return {};
    }
    return fileIdentity(look, {.nowMs = m_nowMs, .names = FileNames::One, .trustedFolder = true});
}

std::optional<LoadedArticlePageRecord::Entry> LoadedArticlePageRecord::find(const QString& source,
                                                                            int prefixBefore) const
{
    if (m_entries.isEmpty()) {
        return std::nullopt;
    }
    const auto it = m_entries.constFind(keyOf(source, prefixBefore));
    if (it == m_entries.cend()) {
        return std::nullopt;
    }
    const QByteArray stored = QByteArray::fromRawData(it->data(), it->size());
    QByteArray fields[fieldsPerEntry];
    qsizetype at = 0;
    qsizetype checked = 0; // where the check begins
    for (QByteArray& field : fields) {
        checked = at;
        if (!takeField(stored, &at, &field)) {
            return std::nullopt;
        }
    }
    Entry entry;
    if (fields[fieldsPerEntry - 1] != entryCheck(QByteArrayView(stored).first(checked)) ||
        !entryFromFields(fields, prefixBefore, &entry)) {
        return std::nullopt;
    }
    // The run's lists and the project keep the texts after the record is gone; the identities point
    // into the loaded record, which lasts as long as the run.
    entry.headline = owned(entry.headline);
    entry.pageHeadline = entry.pageHeadline == fields[3] ? entry.headline : owned(entry.pageHeadline);
    entry.description = owned(entry.description);
    entry.firstBodyLine = owned(entry.firstBodyLine);
    entry.stored = *it;
    return entry;
}

NewArticlePageRecord::NewArticlePageRecord(const LoadedArticlePageRecord& loaded) : m_loaded(loaded)
{
    if (!m_loaded.m_loaded.isEmpty()) {
        m_madeFromLoaded = m_loaded.m_header.size();
    } else {
        m_made = m_loaded.m_header;
    }
}

void NewArticlePageRecord::keep(const QString& source, int prefixBefore, const Entry& entry)
{
    if (!m_loaded.isOn() || m_full || entry.sourceId.isEmpty() || entry.pageId.isEmpty()) {
        return;
    }
    // Most builds keep the entries they found, in the order they were found: the new record is then a
    // beginning of the loaded one, and nothing is copied until an entry differs.
    const char* next = m_loaded.m_loaded.constData() + m_madeFromLoaded;
    if (m_madeFromLoaded > 0 && entry.stored.data() == next &&
        m_madeFromLoaded + entry.stored.size() <= LoadedArticlePageRecord::MaxBytes) {
        m_madeFromLoaded += entry.stored.size();
        return;
    }
    takeMadeFromLoaded();
    const qsizetype before = m_made.size();
    if (!entry.stored.isEmpty()) {
        m_made.append(entry.stored);
    } else {
        appendEntry(source, prefixBefore, entry);
    }
    if (m_made.size() > LoadedArticlePageRecord::MaxBytes) {
        m_made.truncate(before);
        m_full = true;
    }
}

void NewArticlePageRecord::takeMadeFromLoaded()
{
    if (m_madeFromLoaded > 0) {
        m_made = m_loaded.m_loaded.left(m_madeFromLoaded);
        m_madeFromLoaded = 0;
    }
}

void NewArticlePageRecord::appendEntry(const QString& source, int prefixBefore, const Entry& entry)
{
    const qsizetype begin = m_made.size();
    appendField(m_made, m_loaded.keyOf(source, prefixBefore));
    appendField(m_made, entry.sourceId);
    appendField(m_made, QByteArray::number(entry.prefixAfter - prefixBefore));
    appendField(m_made, entry.headline);
    appendField(m_made, entry.pageHeadline == entry.headline ? QByteArray("=") : '+' + entry.pageHeadline);
    appendField(m_made, entry.description);
    appendField(m_made, entry.hasBody ? '+' + entry.firstBodyLine : QByteArray("-"));
    appendField(m_made, entry.pageId);
    appendField(m_made, entryCheck(QByteArrayView(m_made).sliced(begin)));
}

bool NewArticlePageRecord::save()
{
    const QByteArray& loaded = m_loaded.m_loaded;
    if (!m_loaded.isOn() || (m_madeFromLoaded > 0 && m_madeFromLoaded == loaded.size())) {
        return true;
    }
    takeMadeFromLoaded();
    if (m_made == loaded) {
        return true;
    }
    QString ignored;
    return Disk::current().makeFolder(QFileInfo(m_loaded.m_path).absolutePath()) &&
           TextFile::writeBytes(m_loaded.m_path, m_made, &ignored, TextFile::WriteMode::Atomic);
}
