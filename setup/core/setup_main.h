// The setup program: command line, log, defaults, then the installation in
// the window or without one, or uninstalling.
#pragma once

#include "setup/core/setup_front_end.h"

// Runs setup with the process's arguments on the front end; the result is the
// exit code. An argument that is no switch nor a switch's value is named on
// stderr with the usage, and setup ends with exit code 2 before it writes
// anything. Without a display setup installs as with /silent. Running out of
// memory anywhere ends setup with "ERROR: out of memory" and exit code 1.
int setup_main(int argc, char** argv, SetupFrontEnd& front_end);
