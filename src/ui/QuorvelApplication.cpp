#include "QuorvelApplication.h"

QuorvelApplication::QuorvelApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quorvel"));
    setApplicationDisplayName(QString());
    setOrganizationName(QStringLiteral("Quorvel"));
}

bool QuorvelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // AppEventsException: discarded on purpose. The project file, Schedule.ini and Errors.txt
        // (and a page whose marked block is refreshed) are replaced atomically, so an interrupted
        // action cannot leave them half-written; generated pages are written directly, for speed,
        // and one may be left cut short.
        return false;
    }
}
