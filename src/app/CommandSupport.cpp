/*
 * Holds the steps project commands have in common: reporting a failure, resolving a path, loading
 * and saving. Loading checks the path, the content and the write permission in that order, and
 * reaches LoadProject only when all pass. Outside text in its own messages goes through
 * forTerminal first.
 */
#include "CommandSupport.h"

#include "ConsoleMessageHost.h"
#include "ProjectFile.h"
#include "Terminal.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace CommandSupport {

// A newline follows the message but not the usage, which must bring its own.
int fail(const char* command, const QString& message, int exitCode, const QString& usage)
{
    QString text = QStringLiteral("quorvel ") + QLatin1String(command) + QStringLiteral(": ") + message + u'\n';
    if (!usage.isEmpty()) {
        text += usage;
    }
    Terminal::print(stderr, text);
    return exitCode;
}

QString absolutePath(const QString& given)
{
    // A relative path is taken from the current directory: in /home/u, "a/../b.prj" becomes
    // /home/u/b.prj. Symbolic links are not resolved.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(given).absoluteFilePath()));
}

bool loadExistingProject(const char* command, const QString& given, Project* project, QString* path, Access access)
{
    *path = absolutePath(given);
    const QFileInfo info(*path);
    if (!info.exists()) {
        fail(command, forTerminal(given) + QStringLiteral(": no such project file (\"quorvel new ") +
                          forTerminal(given) + QStringLiteral("\" makes one)"));
        return false;
    }
    if (!info.isFile()) {
        fail(command, forTerminal(given) + QStringLiteral(" is not a project file but a folder"));
        return false;
    }
    QByteArray bytes;
    QString error;
    if (!TextFile::readBytes(*path, &bytes, &error)) {
        fail(command, forTerminal(error));
        return false;
    }
    // Checked on the raw bytes, before LoadProject reads the file again by its path.
    if (!isProjectFileContent(bytes)) {
        fail(command, forTerminal(*path) + QStringLiteral(" is not a project file (it has no [ProjectSpecific] "
                                                          "section); nothing was written"));
        return false;
    }
    // Marked read-only counts even for a user who could write it anyway (root): someone meant it to stay.
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // Both tests are needed: mode 0444 passes isWritable() for root but has no write bit, while
    // another user's 0644 file has one but fails isWritable().
    if (access == Access::Write && (!info.isWritable() || !(info.permissions() & anyWrite))) {
        fail(command, forTerminal(*path) + QStringLiteral(" is read-only; nothing was changed"));
        return false;
    }
    WarningsOnlyHost host;
    return LoadProject(*project, *path, host);
}

bool saveProject(Project& project, const QString& path)
{
    WarningsOnlyHost host;
    return SaveProject(project, path, host);
}

QString forTerminal(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Covers C0, DEL and C1 controls: ESC becomes \x1b and a line feed \x0a, while é (U+00E9)
        // stays. A backslash is not escaped, so the result cannot be turned back reliably.
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) {
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace CommandSupport
