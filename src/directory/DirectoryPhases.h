#pragma once

#include "RunPhases.h"

// The directory phases of a generation run: the directory pages, the links between them, the
// linked page, and the sitemap and feed that describe the finished site. uploadOrSchedule is left empty for the upload
// layer to fill.
//
// In a continuation build the list of directory pages that the later steps (links, linked page,
// upload) see covers the whole directory: the earlier pages of the same directory that exist in the
// output folder come first, then the pages this build wrote. So every page links to every other one
// and earlier pages are uploaded again with their new links.
RunPhases directoryPhases();
