#pragma once

// On Windows quorvel.exe is a window program, so that starting it from the desktop, the Start menu or
// a project file opens no console. Started from a console (by quorvel.com, or as quorvel.exe), it
// writes to and reads from that console: this attaches to the console of the process that started it
// and points standard input, output and error at it wherever that process gave none (a redirection
// stays as given). Call first in main(). Elsewhere it does nothing.
void useParentConsole();
