#pragma once

#include <QString>

// The window, seen from main(): whether the command line asks for it, and opening it. On Linux the
// window lives in a module that is loaded only here (WindowModuleLoader.cpp), so that the commands
// run without Qt Widgets, Qt Gui and the libraries those load; elsewhere the program links it
// (WindowLinked.cpp).

// True when the command line asks for the window: no arguments, or one argument naming a ".prj" file.
bool wantsWindow(int argc, char** argv);

// Where the window would have no display to show on (Linux and the like, neither DISPLAY nor
// WAYLAND_DISPLAY set, and no Qt platform chosen by QT_QPA_PLATFORM): the message to give instead,
// before Qt is asked to open one (it would abort). Empty when a window may be tried.
QString noDisplayMessage();

// Opens the window (with the project named by argv[1], when there is one) and runs it until it
// closes; returns the exit code. scheduledStart: the command line asked for the scheduled run. When
// the window cannot be loaded, says which file and why on standard error and returns 1.
int openWindow(int argc, char** argv, bool scheduledStart);
