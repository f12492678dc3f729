#include "Commands.h"
#include "TextHelpers.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void printText(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

QString helpText()
{
    QString text = QStringLiteral("Usage:\n"
                                  "  quorvel                      open the window\n"
                                  "  quorvel PROJECT.prj          open the window with a project\n"
                                  "  quorvel --help               show this help\n"
                                  "  quorvel --version            show the version\n");
    for (const Command& c : commandTable) {
        QString line = QStringLiteral("  quorvel ") + QLatin1String(c.name);
        if (*c.usage) {
            line += u' ' + QLatin1String(c.usage);
        }
        text += line.leftJustified(30) + u' ' + QLatin1String(c.summary) + u'\n';
    }
    text += QStringLiteral("\nEnvironment:\n"
                           "  QUORVEL_HOME      folder of Schedule.ini and Errors.txt (default: the program's folder)\n"
                           "  QUORVEL_CODEPAGE  8-bit code page of pages and project files (default: UTF-8)\n");
    return text;
}

bool nameMatches(const Command& c, const QString& argument)
{
    return TextHelpers::equalsCaseBlind(argument, QString::fromLatin1(c.name));
}

} // namespace

int main(int argc, char* argv[])
{
    if (wantsWindow(argc, argv)) {
        return windowEntry(argc, argv);
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    // A named command comes first, so that its own arguments (a project under "/srv/autosite/", say)
    // are never taken for "/auto".
    if (!arguments.isEmpty()) {
        for (const Command& c : commandTable) {
            if (!c.matchAnywhere && nameMatches(c, arguments.first())) {
                arguments.removeFirst();
                return c.run(arguments);
            }
        }
    }
    for (const Command& c : commandTable) {
        if (!c.matchAnywhere) {
            continue;
        }
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            if (TextHelpers::upperAscii(arguments[i]).contains(TextHelpers::upperAscii(QString::fromLatin1(c.name)))) {
                arguments.removeAt(i);
                return c.run(arguments);
            }
        }
    }

    if (arguments.isEmpty()) {
        printText(stdout, helpText());
        return 0;
    }
    const QString first = arguments.takeFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        printText(stdout, helpText());
        return 0;
    }
    if (first == QLatin1String("--version")) {
        printText(stdout, QStringLiteral("quorvel " QUORVEL_VERSION "\n"));
        return 0;
    }
    for (const Command& c : commandTable) {
        if (!c.matchAnywhere && nameMatches(c, first)) {
            return c.run(arguments);
        }
    }
    printText(stderr, QStringLiteral("quorvel: unknown command \"") + first + QStringLiteral("\"\n\n") + helpText());
    return 2;
}
