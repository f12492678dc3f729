#pragma once

#include <QProcess>
#include <QString>

// What differs between systems in starting and ending LibreOffice (LibreOfficeProcess_unix.cpp,
// LibreOfficeProcess_win.cpp, picked by CMake).
namespace LibreOfficeProcess {

// The converter when QUORVEL_SOFFICE names none: "soffice" on the search path on Linux; on Windows
// soffice.exe on the search path or in LibreOffice's usual folders under Program Files, or an empty
// string when there is none.
QString defaultProgram();

// Has the process start in a group of its own, so that endWithChildren reaches every process it
// starts in turn (soffice is a launcher).
void startInOwnGroup(QProcess& process);

// Ends the process and every process it started, and waits a little for it.
void endWithChildren(QProcess& process);

} // namespace LibreOfficeProcess
