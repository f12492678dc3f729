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

// A refusal, unless the session was lost meanwhile: that loss may pass.
RemoteFailure refusalOrLoss(RemoteFolder& folder, const RemoteFailure& refusal)
{
    return folder.isOpen() ? refusal : RemoteFailure{refusal.message, folder.failure().mayPass};
}

// The rename of part onto name was refused for good by a server that may not replace files. Whether the
// existing file was the cause is proven by renaming once it is out of the way: it is moved aside (never
// removed before the new file holds the name), and put back when the rename is still refused.
bool renameOntoExisting(RemoteFolder& folder, const QString& part, const QString& name, RemoteFailure* failure)
{
    const RemoteFailure refusal = folder.failure();
    const QString aside = AsideNameFor(name);
    if (folder.rename(name, aside) != RemoteRename::Renamed) {
        // Nothing there to move, or renames onto other names refused as well: name is as it was.
        *failure = refusalOrLoss(folder, refusal);
        removeLeftover(folder, part);
        return false;
    }
    if (folder.rename(part, name) == RemoteRename::Renamed) {
        // A removal that fails leaves a file of this program's own form, which the next upload removes.
        (void)folder.remove(aside);
        return true;
    }
    const RemoteFailure second = folder.failure();
    if (folder.rename(aside, name) == RemoteRename::Renamed) {
        *failure = {refusal.message, !folder.isOpen() && folder.failure().mayPass};
        removeLeftover(folder, part);
        return false;
    }
    // Neither file could take the name again: both stay, for the next upload to put the old one back
    // (Publisher) or the new one in its place.
    *failure = {
        second.message +
            QStringLiteral(" The old %1 is kept on %2 as %3, the new one as %4.").arg(name, folder.peer(), aside, part),
        folder.failure().mayPass};
    return false;
}

} // namespace

bool PutSafely(RemoteFolder& folder, const QByteArray& bytes, const QString& name, PutSession* session,
               const std::function<void(const QString&)>& notice, RemoteFailure* failure)
{
    // Sent in a command, such a name could end the command early and let the rest be read as another.
    if (TextHelpers::holdsLineBreak(name)) {
        *failure = {QStringLiteral("Refused to store \"%1\": the file name holds a line break.").arg(name.simplified()),
                    false};
        return false;
    }
    RemoteRename renamed = RemoteRename::Failed;
    RemoteFailure renameFailure;
    QString part;
    // A second turn only when the temporary file went missing before its rename.
    for (int turn = 0; turn < 2; ++turn) {
        if (session->mode == PutMode::Direct) {
            return putChecked(folder, bytes, name, name, failure);
        }
        part = TemporaryNameFor(name, session->randomPart);
        if (!putChecked(folder, bytes, part, name, failure)) {
            removeLeftover(folder, part);
            return false;
        }
        renamed = folder.rename(part, name);
        renameFailure = folder.failure();
        if (renamed != RemoteRename::SourceRefused || folder.size(part) >= 0 || !folder.isOpen()) {
            break;
        }
    }
    switch (renamed) {
    case RemoteRename::Renamed:
        return true;
    case RemoteRename::Refused:
        if (!folder.abilities().renameReplaces) {
            return renameOntoExisting(folder, part, name, failure);
        }
        [[fallthrough]];
    case RemoteRename::SourceRefused:
    case RemoteRename::Failed:
        *failure = refusalOrLoss(folder, renameFailure);
        removeLeftover(folder, part);
        return false;
    case RemoteRename::Unsupported:
        break;
    }
    const RemoteFailure refusal = renameFailure;
    removeLeftover(folder, part);
    session->mode = PutMode::Direct;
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
