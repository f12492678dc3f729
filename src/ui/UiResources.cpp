/*
 * Registers the compiled-in resources on the first call, and sets the style sheet whenever an
 * application exists that has none.
 */
#include "UiResources.h"

#include <QApplication>
#include <QFile>

// Q_INIT_RESOURCE must not be used inside a namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(quorvel);
}

void ensureUiResources()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        registerResources();
    }
    // A call made before the application exists leaves the style sheet to a later call.
    if (qApp && qApp->styleSheet().isEmpty()) {
        QFile file(QStringLiteral(":/quorvel/style.qss"));
        if (file.open(QIODevice::ReadOnly)) {
            qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
        }
    }
}
