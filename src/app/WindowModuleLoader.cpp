#include "Terminal.h"
#include "WindowLauncher.h"
#include "WindowModule.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

// The module's file name and its folder relative to the program's installed folder come from the
// build (src/app/CMakeLists.txt).
#ifndef QUORVEL_WINDOW_MODULE_FILE
#error "QUORVEL_WINDOW_MODULE_FILE must name the window module's file"
#endif
#ifndef QUORVEL_WINDOW_MODULE_DIR
#error "QUORVEL_WINDOW_MODULE_DIR must name the window module's folder relative to the program's"
#endif

namespace {

int cannotOpenWindow(const QString& cause)
{
    Terminal::print(stderr, QStringLiteral("quorvel: the window cannot open: ") + cause +
                                QStringLiteral("\nThe commands work without it: quorvel --help\n"));
    return 1;
}

// The folder of the program's own file, as the kernel knows it (every symbolic link resolved). Never
// the current folder, argv[0] or the environment: whoever starts the program chooses those, and the
// module found from them would be code of their choosing.
bool findOwnFolder(QString* folder, QString* error)
{
    QByteArray path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (length <= 0 || length >= path.size()) {
        *error = QStringLiteral("the program's own file is unknown (/proc/self/exe: ") +
                 QString::fromLocal8Bit(length < 0 ? std::strerror(errno) : "no usable path") + u')';
        return false;
    }
    path.truncate(length);
    *folder = QFile::decodeName(path.left(path.lastIndexOf('/')));
    return true;
}

// Beside the program first (the build folder, an unpacked folder), then the library folder of an
// installed program (bin/../lib/.../quorvel). Empty, with the places named in *error, when neither
// holds it.
QString findModule(const QString& programFolder, QString* error)
{
    const QString beside = programFolder + QStringLiteral("/" QUORVEL_WINDOW_MODULE_FILE);
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/" QUORVEL_WINDOW_MODULE_DIR "/" QUORVEL_WINDOW_MODULE_FILE));
    for (const QString& path : {beside, installed}) {
        if (QFile::exists(path)) {
            return path;
        }
    }
    *error =
        QStringLiteral("its module ") + installed + QStringLiteral(" is missing (nor is there one at ") + beside + u')';
    return {};
}

} // namespace

int openWindow(int argc, char** argv, bool scheduledStart)
{
    QString folder;
    QString error;
    if (!findOwnFolder(&folder, &error)) {
        return cannotOpenWindow(error);
    }
    const QString module = findModule(folder, &error);
    if (module.isEmpty()) {
        return cannotOpenWindow(error);
    }
    // Never closed: the window's code runs until the program ends.
    void* handle = dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // The loader's message names the file it failed on: the module or a library the module needs.
        return cannotOpenWindow(QStringLiteral("its module cannot be loaded: ") + QString::fromLocal8Bit(dlerror()));
    }
    auto entry = reinterpret_cast<QuorvelWindowMain>(dlsym(handle, QUORVEL_WINDOW_MODULE_ENTRY));
    if (!entry) {
        return cannotOpenWindow(
            QStringLiteral("its module ") + module +
            QStringLiteral(" has no entry " QUORVEL_WINDOW_MODULE_ENTRY " (a module of another version?)"));
    }
    return entry(argc, argv, scheduledStart ? 1 : 0);
}
