/*
 * Local-encoding output and line input on C's stdio streams, plus a check whether a stream is a
 * terminal.
 */
#include "Terminal.h"

#include <string>

#ifdef _WIN32
#include <io.h>
#define QUORVEL_ISATTY _isatty
#define QUORVEL_FILENO _fileno
#else
#include <unistd.h>
#define QUORVEL_ISATTY isatty
#define QUORVEL_FILENO fileno
#endif

namespace Terminal {

void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

bool isTerminal(FILE* stream)
{
    return QUORVEL_ISATTY(QUORVEL_FILENO(stream)) != 0;
}

QString readLine()
{
    std::string line;
    int c;
    // A last line without a break is still returned; an empty line and the end of input both give
    // an empty string.
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
        line.push_back(char(c));
    }
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

} // namespace Terminal
