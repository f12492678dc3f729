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
        // AppEventsException: discarded on purpose. Files are written whole (atomic saves), so an
        // interrupted action leaves no half-written file behind.
        return false;
    }
}
