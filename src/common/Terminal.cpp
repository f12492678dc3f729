/*
 * Sends text to the live Capture, to a Windows console, or to the stream as bytes in the local
 * encoding. One atomic pointer names the live Capture; print, isTerminal and readLine check it
 * first.
 */
#include "Terminal.h"

#include "TerminalStream.h"

#include <atomic>
#include <string>

namespace Terminal {

namespace {

std::atomic<Capture*> activeCapture{nullptr};

} // namespace

void print(FILE* stream, const QString& text)
{
    // Other streams are written as usual even during a capture. The Capture must outlive every
    // print that has loaded this pointer.
    if (Capture* capture = activeCapture.load(); capture && (stream == stdout || stream == stderr)) {
        const QMutexLocker lock(&capture->m_mutex);
        (stream == stdout ? capture->m_output : capture->m_errors) += text;
        return;
    }
    if (WriteToConsole(stream, text)) {
        return;
    }
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

bool isTerminal(FILE* stream)
{
    if (activeCapture.load()) {
        return false;
    }
    return StreamIsTerminal(stream);
}

QString readLine()
{
    if (activeCapture.load()) {
        return {};
    }
    std::string line;
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
        line.push_back(char(c));
    }
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

Capture::Capture()
{
    Capture* none = nullptr;
    // Succeeds only from null: a second Capture leaves the first one in place.
    const bool first = activeCapture.compare_exchange_strong(none, this);
    Q_ASSERT_X(first, "Terminal::Capture", "one capture at a time");
    (void)first;
}

Capture::~Capture()
{
    Capture* self = this;
    // Clears the pointer only if it names this Capture.
    activeCapture.compare_exchange_strong(self, nullptr);
}

QString Capture::output() const
{
    const QMutexLocker lock(&m_mutex);
    return m_output;
}

QString Capture::errors() const
{
    const QMutexLocker lock(&m_mutex);
    return m_errors;
}

} // namespace Terminal
