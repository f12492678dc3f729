#pragma once

#include <QStringList>

// Whether, and by which argument, the command line asks for the scheduled run ("quorvel /auto").
// An argument that is "/auto" in any mix of capitals and small letters asks for it. So does one that
// begins with "/auto" ("/AutoUpload", as some schedulers were set up) when no file or folder of that
// name exists: a project such as "/autoblog/site.prj" or "~/autoblog/site.prj", which a double-click
// opens, never asks for it. Nothing asks for it when --help, -h, --version or -V is among the arguments
// (they only tell), or when a named command comes first (its own arguments never do).
// The arguments exclude the program path. Returns the index of the asking argument, or -1.
qsizetype autoArgumentIndex(const QStringList& arguments);
