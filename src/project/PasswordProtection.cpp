#include "PasswordProtection.h"

QByteArray protectPassword(const QString& password)
{
    QByteArray value;
    QString error;
    if (!protectPassword(password, &value, &error)) {
        return {};
    }
    return value;
}
