#include "SafeSave.h"

#include "SafeSaveFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace {

const QLatin1StringView TemporaryTag(".quorvel-save-");
constexpr qsizetype TemporarySuffixLength = 6;

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

QString randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (qsizetype i = 0; i < TemporarySuffixLength; ++i) {
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    }
    return suffix;
}

// The file a save of path replaces: the end of a chain of symbolic links, as QSaveFile follows it
// (a path that is no link, or a chain that goes round, is saved as it stands).
QString finalPathOf(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth) {
        info.setFile(info.symLinkTarget());
    }
    return info.isSymLink() ? path : info.filePath();
}

// Creates and marks a temporary file beside finalPath that no other save uses.
bool createTemporary(QFile& file, const QString& finalPath, QFileDevice::Permissions permissions, QString* cause)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.setFileName(finalPath + TemporaryTag + randomSuffix());
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) {
            if (QFileInfo::exists(file.fileName())) {
                continue; // another save picked the same name
            }
            *cause = file.errorString();
            return false;
        }
        if (SafeSaveFiles::markInUse(file)) {
            return true;
        }
        file.close(); // removed as a leftover before the mark held
    }
    *cause = QStringLiteral("no free temporary file name");
    return false;
}

// Fills the open temporary file and, when asked, forces it to the disk, leaving it open (and so marked in use);
// false with *cause set.
bool fillTemporary(QFile& file, const QByteArray& bytes, const QFileInfo& existing, bool forceToDisk, QString* cause)
{
    if (!SafeSave::writeWhole(file, bytes) || !file.flush()) {
        *cause = file.errorString();
        return false;
    }
    if (existing.exists() && !SafeSaveFiles::keepPermissions(file, existing.filePath(), cause)) {
        return false;
    }
    return !forceToDisk || SafeSaveFiles::syncToDisk(file, cause);
}

// True the first time a folder is asked about in this run (by any thread).
bool firstSaveIntoFolder(const QString& folder)
{
    static QMutex mutex;
    static QSet<QString> seen;
    const QMutexLocker lock(&mutex);
    if (seen.contains(folder)) {
        return false;
    }
    seen.insert(folder);
    return true;
}

// The name of the file whose save a temporary file of this name belongs to, or an empty string.
QString savedNameOf(const QString& fileName)
{
    const qsizetype finalLength = fileName.size() - TemporaryTag.size() - TemporarySuffixLength;
    const QString finalName = finalLength > 0 ? fileName.first(finalLength) : QString();
    return SafeSave::isTemporaryNameOf(fileName, finalName) ? finalName : QString();
}

} // namespace

namespace SafeSave {

bool write(const QString& path, const QByteArray& bytes, QString* cause, const Options& options)
{
    const QString finalPath = finalPathOf(path);
    const QFileInfo existing(finalPath);
    // Readable by no one else until it holds the old file's permissions.
    const QFileDevice::Permissions permissions =
        existing.exists() ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QFile file;
    if (!createTemporary(file, finalPath, permissions, cause)) {
        return false;
    }
    const bool filled = fillTemporary(file, bytes, existing, options.forceToDisk, cause);
    if (filled && options.beforeReplace) {
        options.beforeReplace(file.fileName());
    }
    if (!filled || !SafeSaveFiles::replaceAndClose(file, finalPath, cause)) {
        file.close();
        (void)QFile::remove(file.fileName());
        return false;
    }
    if (options.leftovers == Leftovers::OfThisFile) {
        removeLeftovers(finalPath);
    } else if (const QString folder = QFileInfo(finalPath).absolutePath(); firstSaveIntoFolder(folder)) {
        removeLeftoversInFolder(folder);
    }
    return true;
}

bool isTemporaryNameOf(const QString& fileName, const QString& finalName)
{
    const qsizetype prefixLength = finalName.size() + TemporaryTag.size();
    if (finalName.isEmpty() || fileName.size() != prefixLength + TemporarySuffixLength ||
        !fileName.startsWith(finalName) ||
        QStringView(fileName).sliced(finalName.size(), TemporaryTag.size()) != TemporaryTag) {
        return false;
    }
    const QStringView suffix = QStringView(fileName).sliced(prefixLength);
    return std::all_of(suffix.begin(), suffix.end(), isAsciiLetterOrDigit);
}

bool isTemporaryName(const QString& fileName)
{
    return !savedNameOf(fileName).isEmpty();
}

void removeLeftovers(const QString& path)
{
    const QFileInfo info(path);
    const QString finalName = info.fileName();
    const QDir folder = info.dir();
    for (const QString& name : SafeSaveFiles::namesStartingWith(info.path(), finalName + TemporaryTag)) {
        if (isTemporaryNameOf(name, finalName)) {
            SafeSaveFiles::removeIfUnused(folder.filePath(name));
        }
    }
}

void removeLeftoversInFolder(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : SafeSaveFiles::namesStartingWith(folder, QString())) {
        if (!savedNameOf(name).isEmpty()) {
            SafeSaveFiles::removeIfUnused(dir.filePath(name));
        }
    }
}

bool writeWhole(QFileDevice& file, const QByteArray& bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            return false;
        }
        written += n;
    }
    return true;
}

} // namespace SafeSave
