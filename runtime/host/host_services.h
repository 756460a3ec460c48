// The machine calls up into the host only through the places it keeps for the
// host's services, never by including the host: this puts the host's services
// there. The program's main function does it first, and so does every test
// program, benchmark and fuzz target before its machine runs; a second call
// changes nothing.
#pragma once

void install_host_services();
