#pragma once

#include <QByteArray>
#include <QString>

// Overwrites a secret held in the clear once it is no longer needed, then empties it, so that the
// memory it was in does not keep it. Only the buffer the variable holds is overwritten: a copy that
// shares it is detached first and keeps the secret.
void WipeSecret(QByteArray& secret);
void WipeSecret(QString& secret);
