// Stand-ins until the window and presenter are built.
#include "runtime/host/presenter.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/log.h"

// Holds the video state that other code reads directly, while each window, mode and present call
// ends in rt_fatal under its own name.
VideoState g_video;

void rt_create_window_and_device() { rt_fatal("rt_create_window_and_device is not built yet"); }
void rt_set_video_mode(int, int, int) { rt_fatal("rt_set_video_mode is not built yet"); }
void rt_vesa_set_bank(int) { rt_fatal("rt_vesa_set_bank is not built yet"); }
void rt_present_frame(bool) { rt_fatal("rt_present_frame is not built yet"); }
void rt_set_fullscreen(bool) { rt_fatal("rt_set_fullscreen is not built yet"); }
void rt_set_window_size(int, int) { rt_fatal("rt_set_window_size is not built yet"); }
int rt_window_has_focus() { rt_fatal("rt_window_has_focus is not built yet"); }
SDL_Window* rt_window() { rt_fatal("rt_window is not built yet"); }
// The area is never written, so a caller gets neither an answer nor a filled rectangle.
bool rt_game_area(GameArea&) { rt_fatal("rt_game_area is not built yet"); }
