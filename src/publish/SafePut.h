#pragma once

#include "RemoteFolder.h"
#include "TemporaryName.h"

#include <QByteArray>
#include <QString>

#include <functional>

// How pages reach their names on one server.
enum class PutMode
{
    ViaTemporaryName, // put under a temporary name of this upload's own (TemporaryNameFor), then renamed
    Direct            // the server cannot rename: put straight under NAME
};

// What the safe put keeps across the files of one upload.
struct PutSession
{
    PutMode mode = PutMode::ViaTemporaryName;
    QString randomPart = NewRandomPart(); // of this upload's temporary names
};

// Puts bytes under name so that name is, at every moment, either the old complete file or the new
// complete one: they go under a temporary name of their own in the same folder (TemporaryName.h), the
// size the server then reports is checked (where it reports one), and the file is renamed onto name.
//
// A rename refused for good may mean that the server will not replace a file (unless the folder's
// abilities say renames replace): the old file is then moved aside, the rename tried again, and the
// old file removed only once the new one holds the name; when the second rename is refused too, the old
// file is put back. So the name is briefly absent, never partial, and a refusal that repeats leaves the
// old page live. Only a server that cannot rename at all (RemoteRename::Unsupported) switches the session's mode to
// Direct (told once through notice), and files are put straight under their names from then on; a
// refusal of one file's rename fails that file alone. A temporary file that went missing before its
// rename (another upload's clean-up took it) is put once more. A failed attempt
// removes its temporary file while the session lasts. False with *failure: the failure of the step that
// ended the attempt, not of the clean-up.
[[nodiscard]] bool PutSafely(RemoteFolder& folder, const QByteArray& bytes, const QString& name, PutSession* session,
                             const std::function<void(const QString&)>& notice, RemoteFailure* failure);
