// Replays inputs through the fuzz targets without libFuzzer, in the normal test build: every seed of
// fuzz/corpus and every input that once crashed or hung a target (fuzz/regressions) stays checked.
//
//   quorvel_fuzz_replay TARGET PATH...   (each PATH a file, or a folder whose files are all replayed)
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, FuzzFunction>& targets()
{
    static std::map<std::string, FuzzFunction> registered;
    return registered;
}

QStringList inputFiles(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return {}; // a target without regressions has no folder of them
    }
    if (!info.isDir()) {
        return {path};
    }
    QStringList files;
    const QDir folder(path);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name != QLatin1String(".gitkeep")) {
            files.append(folder.filePath(name));
        }
    }
    return files;
}

} // namespace

bool registerFuzzTarget(const char* name, FuzzFunction function)
{
    targets()[name] = function;
    return true;
}

int main(int argc, char** argv)
{
    const auto target = argc > 1 ? targets().find(argv[1]) : targets().end();
    if (target == targets().end()) {
        std::fprintf(stderr, "usage: %s TARGET PATH...\ntargets:", argv[0]);
        for (const auto& [name, function] : targets()) {
            std::fprintf(stderr, " %s", name.c_str());
        }
        std::fprintf(stderr, "\n");
        return 2;
    }
    int replayed = 0;
    for (int i = 2; i < argc; ++i) {
        for (const QString& file : inputFiles(QFile::decodeName(argv[i]))) {
            QFile input(file);
            if (!input.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(input.errorString()));
                return 1;
            }
            const QByteArray bytes = input.readAll();
            std::fprintf(stderr, "%s\n", qPrintable(file));
            target->second(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            ++replayed;
        }
    }
    std::printf("%s: %d inputs replayed without a fault\n", argv[1], replayed);
    return 0;
}
