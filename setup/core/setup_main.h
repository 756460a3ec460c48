// The setup program: command line, log, defaults, then the installation.
#pragma once

// Runs setup with the process's arguments; the result is the exit code.
int setup_main(int argc, char** argv);
