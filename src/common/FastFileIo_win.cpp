#include "FastFileIo.h"

// Windows keeps Qt's file handling: the fast forms below are POSIX calls.
namespace FastFileIo {

Result readAll(const QString&, QByteArray*, QString*, qint64)
{
    return Result::Unsupported;
}

Result holdsExactly(const QString&, const QByteArray&, bool*)
{
    return Result::Unsupported;
}

Result writeAll(const QString&, const QByteArray&, QString*, Replace)
{
    return Result::Unsupported;
}

} // namespace FastFileIo
