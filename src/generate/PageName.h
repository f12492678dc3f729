#pragma once

#include "ArticleEntry.h"
#include "ProjectSettings.h"

#include <QString>

// Sets entry.PageName from the article's file name: the extension replaced by FileExtension, the
// prefix counter and "-" in front when chkPrefix is set (the counter then advances when
// chkAutoIncrease is set too), and every "-" turned into "_" when the underscore separator is chosen.
void MakePageName(ArticleEntry& entry, const ProjectSettings& settings, int& prefixCounter);

// True when the extension would put pages outside the output folder: it holds "/" or "\".
bool extensionHoldsSeparator(const QString& fileExtension);
