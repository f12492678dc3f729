#pragma once

#include <QString>

// Opens the address in the user's web browser without waiting for it; false when no browser could be
// started.
bool openInBrowser(const QString& address);
