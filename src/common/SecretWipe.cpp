#include "SecretWipe.h"

namespace {

// Writes through a volatile pointer: a compiler may not drop them as stores never read again.
void overwrite(void* data, qsizetype size)
{
    volatile char* bytes = static_cast<char*>(data);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

} // namespace

void WipeSecret(QByteArray& secret)
{
    if (!secret.isEmpty()) {
        overwrite(secret.data(), secret.size());
    }
    secret.clear();
}

void WipeSecret(QString& secret)
{
    if (!secret.isEmpty()) {
        overwrite(secret.data(), secret.size() * qsizetype(sizeof(QChar)));
    }
    secret.clear();
}
