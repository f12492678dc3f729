#pragma once

// What the program and its window module agree on. On Linux the window (this folder's library, Qt
// Widgets, Qt Gui, Qt Svg and what they load in turn) is a module that the program opens only when
// the window is wanted, so that a command-line run loads none of it. The program finds the module
// beside itself or in its library folder (src/app/WindowModuleLoader.cpp) and calls the one function
// the module exports, by this name and of this type.

#define QUORVEL_WINDOW_MODULE_ENTRY "quorvel_window_main"

extern "C" {
// Runs the window as startWindow (WindowStart.h) does and returns the exit code. A plain C
// signature: the program and the module share no C++ types.
typedef int (*QuorvelWindowMain)(int argc, char** argv, int scheduledStart);
}
