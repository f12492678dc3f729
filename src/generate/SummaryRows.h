#pragma once

#include "Project.h"
#include "RunHost.h"

#include <QList>
#include <QString>

// "Yes" for true, "No" for false.
QString YesNo(bool value);

// The 19 rows of the Summary, in order, with the settings' current values; a row is inactive when the
// window disables its setting's control.
QList<SummaryRow> summaryRows(const Project& project);
