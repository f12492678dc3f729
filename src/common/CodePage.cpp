#include "CodePage.h"

#include "WindowsCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <optional>

namespace {

struct Choice
{
    QString name;
    QByteArray qtName;          // empty for UTF-8 and for a Windows code page
    unsigned windowsNumber = 0; // a code page Windows converts (WindowsCodePage.h)
};

bool isUtf8Name(const QString& name)
{
    const QString n = name.toLower();
    return n == QLatin1String("utf-8") || n == QLatin1String("utf8");
}

Choice readChoice()
{
    Choice made;
    QString requested = qEnvironmentVariable("QUORVEL_CODEPAGE").trimmed();
    // On Windows, the ANSI code page (UTF-8 where the system is set to it: code page 65001).
    constexpr unsigned WindowsUtf8 = 65001;
    const unsigned ansi = WindowsCodePage::ansiCodePage();
    if (requested.isEmpty() && ansi != 0 && ansi != WindowsUtf8) {
        requested = QStringLiteral("windows-%1").arg(ansi);
    }
    if (requested.isEmpty() || isUtf8Name(requested)) {
        made.name = QStringLiteral("UTF-8");
    } else if (const unsigned number = WindowsCodePage::byName(requested)) {
        made.name = requested;
        made.windowsNumber = number;
    } else {
        QStringEncoder probe(requested.toLatin1().constData());
        if (probe.isValid()) {
            made.name = requested;
            made.qtName = requested.toLatin1();
        } else {
            qWarning("QUORVEL_CODEPAGE names an unknown code page; UTF-8 is used instead.");
            made.name = QStringLiteral("UTF-8");
        }
    }
    return made;
}

// The choice is read once, by whichever thread first converts text; the others then read it without
// a lock. reset() (tests only, with no conversion under way) makes the next use read it again.
std::mutex choiceLock;
std::atomic<const Choice*> currentChoice{nullptr};

const Choice& choice()
{
    if (const Choice* const known = currentChoice.load(std::memory_order_acquire)) {
        return *known;
    }
    const std::lock_guard<std::mutex> guard(choiceLock);
    const Choice* known = currentChoice.load(std::memory_order_relaxed);
    if (!known) {
        static std::optional<Choice> stored;
        stored = readChoice();
        known = &*stored;
        currentChoice.store(known, std::memory_order_release);
    }
    return *known;
}

// Named code pages write 0x1A for a character they lack; the program wants "?". Converting with
// ConvertInvalidToNull marks those places with 0x00, which the text itself never holds (a NUL ends
// every text the program reads), so each 0x00 can be turned into "?".
QByteArray encodeNamed(const QByteArray& qtName, QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype nul = text.indexOf(QChar(0), start);
        const qsizetype end = nul < 0 ? text.size() : nul;
        QStringEncoder encoder(qtName.constData(),
                               QStringConverter::Flag::ConvertInvalidToNull | QStringConverter::Flag::Stateless);
        QByteArray part = encoder.encode(text.mid(start, end - start));
        part.replace('\0', '?');
        out += part;
        if (nul < 0) {
            break;
        }
        out += '\0';
        start = nul + 1;
    }
    return out;
}

} // namespace

namespace CodePage {

QString name()
{
    return choice().name;
}

bool isUtf8()
{
    return choice().qtName.isEmpty() && choice().windowsNumber == 0;
}

QByteArray encode(QStringView text)
{
    const Choice& c = choice();
    if (c.windowsNumber != 0) {
        return WindowsCodePage::encode(c.windowsNumber, text);
    }
    if (c.qtName.isEmpty()) {
        return text.toUtf8();
    }
    return encodeNamed(c.qtName, text);
}

QString decode(QByteArrayView bytes)
{
    const Choice& c = choice();
    if (c.windowsNumber != 0) {
        return WindowsCodePage::decode(c.windowsNumber, bytes);
    }
    if (c.qtName.isEmpty()) {
        return QString::fromUtf8(bytes);
    }
    QStringDecoder decoder(c.qtName.constData(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

void reset()
{
    const std::lock_guard<std::mutex> guard(choiceLock);
    currentChoice.store(nullptr, std::memory_order_release);
}

} // namespace CodePage
