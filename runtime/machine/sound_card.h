// The sound card as the machine reaches it: the host's mixer plays its voices
// and installs itself here (install_host_services); until it does, either
// one ends the program with a fatal error.
#pragma once

struct SoundCard {
  // Voices that are playing now.
  int (*active_voices)();
  // The program runner's reset before the guest program `name` runs: every
  // voice stops.
  void (*reset)(const char* name);
};

extern SoundCard g_sound_card;
