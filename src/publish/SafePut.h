#pragma once

#include "RemoteFolder.h"

#include <QByteArray>
#include <QString>

#include <functional>

// How pages reach their names on one server, kept across the files of one upload.
enum class PutMode
{
    ViaTemporaryName, // put as NAME.quorvel-part, then renamed onto NAME
    Direct            // the server cannot rename: put straight under NAME
};

// The suffix of the temporary names; no visitor asks for such a file.
QString PartSuffix();

// Puts bytes under name so that name is, at every moment, either the old complete file or the new
// complete one: they go under a temporary name in the same folder, the size the server then reports is
// checked (where it reports one), and the file is renamed onto name. A rename refused for good may mean
// that the server will not replace a file (unless the folder's abilities say renames replace): the old
// file is then removed right before renaming again, so the page is briefly absent, never partial. A
// server that cannot rename at all switches *mode to Direct (told once through notice) and files are put
// straight under their names from then on. A failed attempt removes its temporary file while the session
// lasts. False with *failure: the failure of the step that ended the attempt, not of the clean-up.
[[nodiscard]] bool PutSafely(RemoteFolder& folder, const QByteArray& bytes, const QString& name, PutMode* mode,
                             const std::function<void(const QString&)>& notice, RemoteFailure* failure);
