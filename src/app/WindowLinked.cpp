#include "WindowLauncher.h"
#include "WindowStart.h"

// Where the window is linked into the program (QUORVEL_WINDOW_MODULE off: Windows, macOS).
int openWindow(int argc, char** argv, bool scheduledStart)
{
    return startWindow(argc, argv, scheduledStart);
}
