#pragma once

#include "RunPhases.h"

// The phase that ends a build once every page is in place: with a site address set, it writes the
// sitemap of the output folder (every article page of this build and of earlier ones still there,
// the directory pages and the linked page), the Atom feed of the newest articles and, where it
// belongs, robots.txt; their paths go into state.SiteFilePaths for the upload. Without a site address
// it does nothing. An address that is not a web address is told through the host and the run goes on
// without them.
bool WriteSiteFiles(Project& project, RunState& state, RunHost& host, QString* error);
