// The runtime's own options from merix_pc.ini beside the executable: the
// [video] and [input] values kept in memory, the [game] values read from the
// file at each use, and the space frame rate.
#pragma once

#include <string>

struct HostOptions {
  int fullscreen = 1;
  int filter = 4;
  int sharpen = 1;
  int fxaa = 0;
  int aspect = 0;
  int vsync = 1;
  int render_scale = 4;
  int show_fps = 0;
  int frame_limit = 0;
  int widescreen = 1;
  int hd_text = 1;
  int mouse_sensitivity = 100;
  int invert_mouse_y = 0;
};

extern HostOptions g_host_options;

// Reads (and first writes, when missing) merix_pc.ini in `folder`.
void rt_load_options(const std::string& folder);
void rt_save_options();
void rt_save_fullscreen();

int rt_ini_get_int(const char* section, const char* key, int fallback, int minimum,
                   int maximum);
void rt_ini_set_int(const char* section, const char* key, int value);

// The effective space frame rate (0 = no pacing) and its setter. The rate
// comes from the pacing ticks, worked out at the first use of either and kept:
// game-clock units of four (one timer interrupt each) per space frame, 0 to 6.
int rt_space_fps();
int rt_space_pacing_ticks();
void rt_set_space_fps(int rate);
