#include "CommandSupport.h"
#include "Commands.h"

// The program built without the preview server (QUORVEL_PREVIEW off: no Qt HTTP Server, as in the
// Windows build): "serve" is still a command, and says why it cannot run.
int runServeCommand(const CommandArguments&)
{
    return CommandSupport::fail("serve",
                                QStringLiteral("this build of quorvel has no preview server (it was built "
                                               "without Qt HTTP Server)"),
                                2);
}
