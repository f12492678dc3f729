#pragma once

#include <QString>
#include <QStringList>

// For "did you mean": the known name closest to a mistyped one (a..z case-blind), when it is close
// enough to be what was meant (a few letters dropped, added, swapped or changed, or the start of
// only one name); empty otherwise.
QString nearestName(const QString& typed, const QStringList& known);

// " (did you mean NAME?)" for the nearest name, or nothing.
QString didYouMean(const QString& typed, const QStringList& known);
