/*
 * Registers the resource file once per process, then themes the application if one exists and its
 * style sheet is still empty.
 */
#include "UiResources.h"

#include "WindowColors.h"

#include <QApplication>

static void registerResources()
{
    Q_INIT_RESOURCE(quorvel);
}

void registerUiResources()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        registerResources();
    }
}

void ensureUiResources()
{
    registerUiResources();
    // A style sheet set elsewhere beforehand therefore keeps the colours from being applied here.
    if (qApp && qApp->styleSheet().isEmpty()) {
        WindowTheme::apply(WindowTheme::current());
    }
}
