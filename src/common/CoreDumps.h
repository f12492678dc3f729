#pragma once

// Keeps this process out of core dumps and crash reports, as password managers do: the FTP passwords
// are held in the clear while the program talks to a server, and a dump of the process would keep them
// on the disk. Called once, at the start of main(); it cannot fail in a way the program could act on.
void KeepProcessOutOfCoreDumps();
