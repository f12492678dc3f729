#pragma once

#include <QString>
#include <QStringList>

// Shell completion: the installed bash and zsh scripts (packaging/completion) run
// "quorvel __complete WORD..." with the words typed after the program's name, the last one being the
// word to complete (empty for a new word), and offer what it prints, one candidate a line. Commands,
// options and option values come from the command table, setting names from the settings table. A line
// "@prj" asks the shell for .prj files and folders, "@files" for any file, "@dirs" for folders.
inline constexpr char completionCommandName[] = "__complete";

QString completionCandidates(const QStringList& words);
