#include "SafePut.h"

#include "TextHelpers.h"

namespace {

// The size the server reports once it took the file: another size is a transfer that came out short,
// which may pass. A server that does not tell sizes is taken at its word.
bool sizeMatches(RemoteFolder& folder, const QString& storedName, const QString& name, qint64 size,
                 RemoteFailure* failure)
{
    const qint64 remote = folder.size(storedName);
    if (!folder.isOpen()) {
        *failure = folder.failure();
        return false;
    }
    if (remote >= 0 && remote != size) {
        *failure = {QStringLiteral("%1 holds %2 of the %3 bytes of %4 after the transfer.")
                        .arg(folder.peer())
                        .arg(remote)
                        .arg(size)
                        .arg(name),
                    true};
        return false;
    }
    return true;
}

bool putChecked(RemoteFolder& folder, const QByteArray& bytes, const QString& storedName, const QString& name,
                RemoteFailure* failure)
{
    if (!folder.put(bytes, storedName)) {
        *failure = folder.failure();
        return false;
    }
    return sizeMatches(folder, storedName, name, bytes.size(), failure);
}

// After a failure: the temporary file goes while the session lasts; how that goes changes nothing.
void removeLeftover(RemoteFolder& folder, const QString& part)
{
    if (folder.isOpen()) {
        (void)folder.remove(part);
    }
}

} // namespace

QString PartSuffix()
{
    return QStringLiteral(".quorvel-part");
}

bool PutSafely(RemoteFolder& folder, const QByteArray& bytes, const QString& name, PutMode* mode,
               const std::function<void(const QString&)>& notice, RemoteFailure* failure)
{
    // Sent in a command, such a name could end the command early and let the rest be read as another.
    if (TextHelpers::holdsLineBreak(name)) {
        *failure = {QStringLiteral("Refused to store \"%1\": the file name holds a line break.").arg(name.simplified()),
                    false};
        return false;
    }
    if (*mode == PutMode::Direct) {
        return putChecked(folder, bytes, name, name, failure);
    }
    const QString part = name + PartSuffix();
    if (!putChecked(folder, bytes, part, name, failure)) {
        removeLeftover(folder, part);
        return false;
    }
    RemoteRename renamed = folder.rename(part, name);
    if (renamed == RemoteRename::Refused && !folder.abilities().renameReplaces) {
        const RemoteFailure refusal = folder.failure();
        if (!folder.remove(name)) { // nothing to remove: the refusal was about something else
            *failure = refusal;
            removeLeftover(folder, part);
            return false;
        }
        renamed = folder.rename(part, name);
    }
    switch (renamed) {
    case RemoteRename::Renamed:
        return true;
    case RemoteRename::Refused:
    case RemoteRename::Failed:
        *failure = folder.failure();
        removeLeftover(folder, part);
        return false;
    case RemoteRename::Unsupported:
        break;
    }
    const RemoteFailure refusal = folder.failure();
    removeLeftover(folder, part);
    *mode = PutMode::Direct;
    if (notice) {
        notice(refusal.message +
               QStringLiteral(" Files are stored directly under their names for the rest of this upload: a transfer "
                              "that breaks off can leave a page incomplete until the next upload."));
    }
    if (!folder.isOpen()) {
        // Lost while the temporary file was removed: that loss may pass, the rename's refusal would not.
        *failure = {refusal.message, folder.failure().mayPass};
        return false;
    }
    return putChecked(folder, bytes, name, name, failure);
}
