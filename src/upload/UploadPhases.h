#pragma once

#include "RunPhases.h"

// Every phase of a generation run: the directory pages, their links, the linked page, and the upload
// or scheduling at the end of a "Process And Upload All Files Now!" run. Each upload uses its own
// connection with the client's default time-outs.
RunPhases fullPhases();
