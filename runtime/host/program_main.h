// The program's main function: the host's services installed in the machine,
// the machine and the window started, the game run and the program ended.
#pragma once

// Returns the guest program's exit code. With MX_ENTERED set, it writes the
// list of the registry entries that the run entered to the file that the
// variable names, once the program has ended.
int rt_main(int argc, char** argv);
