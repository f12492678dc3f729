#pragma once

#include <QStringList>

// Whether, and by which argument, the command line asks for the scheduled run ("quorvel /auto").
// Any argument holding "/auto" asks for it, in any mix of capitals and small letters and anywhere
// inside the argument ("/AutoUpload", "x/autorun"), since a scheduler's command line may carry
// anything around it. A named command given first wins: its own arguments (a project under
// "/srv/autosite/", say) never ask for the scheduled run.
// The arguments exclude the program path. Returns the index of the asking argument, or -1.
qsizetype autoArgumentIndex(const QStringList& arguments);
