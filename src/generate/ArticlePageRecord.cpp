#include "ArticlePageRecord.h"

#include "CodePage.h"
#include "DataFolder.h"
#include "FileIdentity.h"
#include "SettingsTable.h"
#include "TextFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <atomic>
#include <limits>

namespace {

// The first bytes of a record file; a new layout gets a new header, and older programs then ignore it.
const QByteArray recordMagic = QByteArrayLiteral("Quorvel article page record 1\n");
constexpr qsizetype contextSize = 32; // SHA-256
constexpr int fieldsPerEntry = 9;

std::atomic<qint64> settleOverride{0};

qint64 settleMs()
{
    const qint64 forTests = settleOverride.load();
    return forTests > 0 ? forTests : ArticlePageRecord::SettleMs;
}

QByteArray keyOf(const QString& source, int prefixBefore)
{
    return source.toUtf8() + '\0' + QByteArray::number(prefixBefore);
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

// The program file: a page is made by the program's own code, and another build of it may make it
// differently. Empty when the program file cannot be looked at.
QByteArray programIdentity()
{
    const QString program = QCoreApplication::applicationFilePath();
    return program.isEmpty() ? QByteArray()
                             : fileIdentity(program, FileLinks::Follow, std::numeric_limits<qint64>::max(), 0);
}

} // namespace

QByteArray ArticlePageRecord::contextOf(const Project& project, const ArticleTemplate& articleTemplate,
                                        const QString& folderPrefix)
{
    const QByteArray program = programIdentity();
    if (program.isEmpty()) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(recordMagic);
    const auto addLine = [&hash](const QByteArray& line) {
        hash.addData(line);
        hash.addData("\n");
    };
    addLine(program);
    addLine(CodePage::name().toUtf8());
    addLine(folderPrefix.toUtf8());
    addLine(QByteArray::number(articleTemplate.TitleTakesHeadline));
    addLine(QByteArray::number(articleTemplate.text.size()));
    hash.addData(articleTemplate.text);
    // Every setting, not only those known to shape a page today, so that a setting added later
    // cannot be missed: a change to any of them costs one build in full. Not the passwords (they
    // shape no page, and the record should not hold anything derived from them), and not the prefix
    // counter, which each entry is kept under.
    const SettingRow& prefixRow = settingOf(&ProjectSettings::Prefix);
    for (const SettingRow& row : settingRows()) {
        const bool isSetting = row.flag.setting || row.integer.setting || row.text.setting;
        if (!isSetting || row.kind == SettingKind::Password || &row == &prefixRow) {
            continue;
        }
        addLine(row.key.toByteArray() + '=' + settingText(row, project).toUtf8());
    }
    return hash.result();
}

void ArticlePageRecord::open(const Project& project, const QString& outputFolder, const QByteArray& context,
                             qint64 nowMs)
{
    m_context = context;
    m_nowMs = nowMs;
    if (context.isEmpty()) {
        return;
    }
    const QString owner =
        project.ProjectPath.isEmpty() ? QStringLiteral("untitled") : QFileInfo(project.ProjectPath).absoluteFilePath();
    const QByteArray name =
        QCryptographicHash::hash((owner + u'\n' + outputFolder).toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    m_path = dataFilePath(QStringLiteral("ArticlePageRecords/") + QString::fromLatin1(name) + QStringLiteral(".bin"));
    m_made = recordMagic + context;

    QString ignored;
    if (!TextFile::readBytes(m_path, &m_loaded, &ignored) || !m_loaded.startsWith(m_made)) {
        m_loaded.clear();
        return;
    }
    m_made.reserve(m_loaded.size()); // most builds leave the record they found
    qsizetype at = m_made.size();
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

QByteArray ArticlePageRecord::articleIdentity(const QString& source, bool* plainFile) const
{
    if (!isOn()) {
        if (plainFile) {
            *plainFile = false;
        }
        return {};
    }
    return fileIdentity(source, FileLinks::Follow, m_nowMs, settleMs(), plainFile);
}

QByteArray ArticlePageRecord::pageIdentity(const QString& pagePath) const
{
    return isOn() ? fileIdentity(pagePath, FileLinks::Refuse, m_nowMs, settleMs()) : QByteArray();
}

std::optional<ArticlePageRecord::Entry> ArticlePageRecord::find(const QString& source, int prefixBefore) const
{
    if (m_entries.isEmpty()) {
        return std::nullopt;
    }
    const auto it = m_entries.constFind(keyOf(source, prefixBefore));
    if (it == m_entries.cend()) {
        return std::nullopt;
    }
    // Copies: the run's lists and the project keep these texts after the record is gone.
    const QByteArray stored = QByteArray::fromRawData(it->data(), it->size());
    QByteArray fields[fieldsPerEntry];
    qsizetype at = 0;
    for (QByteArray& field : fields) {
        if (!takeField(stored, &at, &field)) {
            return std::nullopt;
        }
        field = owned(field);
    }
    bool counterOk = false;
    // The page headline is "=" when it is the headline itself (the usual case, kept once), else "+" and
    // the text.
    const bool sameHeadline = fields[5] == "=";
    Entry entry{fields[1],
                fields[2].toInt(&counterOk),
                QString::fromUtf8(fields[3]),
                fields[4],
                sameHeadline ? fields[4] : fields[5].mid(1),
                fields[6],
                fields[7] == "1",
                fields[8],
                *it};
    if (!counterOk || (!sameHeadline && !fields[5].startsWith('+'))) {
        return std::nullopt;
    }
    return entry;
}

void ArticlePageRecord::keep(const QString& source, int prefixBefore, const Entry& entry)
{
    if (!isOn() || m_full || entry.sourceId.isEmpty() || entry.pageId.isEmpty()) {
        return;
    }
    const qsizetype before = m_made.size();
    if (!entry.stored.isEmpty()) {
        m_made.append(entry.stored);
    } else {
        appendEntry(source, prefixBefore, entry);
    }
    if (m_made.size() > MaxBytes) {
        m_made.truncate(before);
        m_full = true;
    }
}

void ArticlePageRecord::appendEntry(const QString& source, int prefixBefore, const Entry& entry)
{
    appendField(m_made, keyOf(source, prefixBefore));
    appendField(m_made, entry.sourceId);
    appendField(m_made, QByteArray::number(entry.prefixAfter));
    appendField(m_made, entry.pageName.toUtf8());
    appendField(m_made, entry.headline);
    appendField(m_made, entry.pageHeadline == entry.headline ? QByteArray("=") : '+' + entry.pageHeadline);
    appendField(m_made, entry.description);
    appendField(m_made, entry.hasBody ? "1" : "0");
    appendField(m_made, entry.pageId);
}

bool ArticlePageRecord::save()
{
    if (!isOn() || m_made == m_loaded) {
        return true;
    }
    QString ignored;
    return QDir().mkpath(QFileInfo(m_path).absolutePath()) &&
           TextFile::writeBytes(m_path, m_made, &ignored, TextFile::WriteMode::Atomic);
}

void ArticlePageRecord::setSettleMsForTests(qint64 settleMs)
{
    settleOverride.store(settleMs);
}
