// The machine calls up into the host only through the places it keeps for the
// host's services, never by including the host: this puts the host's services
// there. The program that runs the whole game does it before anything runs,
// and so does every test program; a second call changes nothing.
#pragma once

void install_host_services();
