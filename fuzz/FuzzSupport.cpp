#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

void fuzzCheckFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

namespace FuzzInput {

QByteArrayList split(QByteArrayView input, qsizetype parts)
{
    static constexpr QByteArrayView separator("\n--\n");
    QByteArrayList pieces;
    while (pieces.size() < parts - 1) {
        const qsizetype at = input.indexOf(separator);
        if (at < 0) {
            break;
        }
        pieces.append(input.first(at).toByteArray());
        input = input.sliced(at + separator.size());
    }
    pieces.append(input.toByteArray());
    while (pieces.size() < parts) {
        pieces.append(QByteArray());
    }
    return pieces;
}

Options options(QByteArrayView input)
{
    if (input.isEmpty()) {
        return {};
    }
    return {static_cast<unsigned char>(input.front()), input.sliced(1)};
}

namespace {

// Made once per process; the environment points the program's data and configuration folders here
// before any target reads them.
const QTemporaryDir& scratchFolder()
{
    static const QTemporaryDir folder = [] {
        // In memory where the system offers it: saves end with a sync to disk, which on a disk would
        // make each input take milliseconds.
        const QString shared = QStringLiteral("/dev/shm");
        QTemporaryDir made(QFileInfo(shared).isDir() && QFileInfo(shared).isWritable()
                               ? shared + QStringLiteral("/quorvel-fuzz-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/quorvel-fuzz-XXXXXX"));
        if (!made.isValid()) {
            std::fprintf(stderr, "cannot make a temporary folder\n");
            std::abort();
        }
        qputenv("QUORVEL_HOME", QFile::encodeName(made.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(made.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(made.path()));
        return made;
    }();
    return folder;
}

} // namespace

QString scratchPath(const QString& fileName)
{
    return scratchFolder().filePath(fileName);
}

} // namespace FuzzInput
