// What `merix --help` prints: the command line and the environment switches
// that a user may set.
#pragma once

const char* merix_usage();
