#include "WindowModule.h"
#include "WindowStart.h"

#include <QtGlobal>

#include <type_traits>

// The module's only exported symbol: it is linked with every other symbol hidden
// (src/ui/CMakeLists.txt), so its copies of the libraries never mix with the program's.
extern "C" Q_DECL_EXPORT int quorvel_window_main(int argc, char** argv, int scheduledStart)
{
    static_assert(std::is_same_v<decltype(&quorvel_window_main), QuorvelWindowMain>);
    return startWindow(argc, argv, scheduledStart != 0);
}
