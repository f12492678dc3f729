/*
 * Turns a file stamp into text and back, giving an empty, unknown stamp for text that does not
 * hold two whole numbers around a colon.
 */
#include "FileStamp.h"

QByteArray LocalFileStamp::toText() const
{
    return QByteArray::number(modifiedMs) + ':' + QByteArray::number(changedMs);
}

LocalFileStamp LocalFileStamp::fromText(QByteArrayView text)
{
    // The first colon splits: "5:6:7" fails on "6:7".
    const qsizetype colon = text.indexOf(':');
    if (colon <= 0) {
        return {};
    }
    LocalFileStamp stamp;
    bool modifiedOk = false;
    bool changedOk = false;
    stamp.modifiedMs = text.first(colon).toLongLong(&modifiedOk);
    stamp.changedMs = text.sliced(colon + 1).toLongLong(&changedOk);
    stamp.known = modifiedOk && changedOk;
    return stamp.known ? stamp : LocalFileStamp();
}
