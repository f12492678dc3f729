#pragma once

#include <QString>

// The folder a run writes into, made from the TargetDirectory setting. A text with a folder part is
// used as typed; a bare name stands for a folder beside the program (programFolder). Missing folders
// are created; when the folder cannot be made, the program's folder is used instead.
QString resolveOutputFolder(const QString& targetDirectory, const QString& programFolder);
// The folder resolveOutputFolder() would use when it can be made, made or not.
QString wantedOutputFolder(const QString& targetDirectory, const QString& programFolder);
