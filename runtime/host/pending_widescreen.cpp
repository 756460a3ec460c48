// Stand-ins until the widescreen band and the coordinate maps are built.
#include "runtime/host/widescreen.h"
#include "runtime/machine/log.h"

// Holds the widescreen state as a real object for code that uses its fields directly, while each
// function ends in rt_fatal.
WidescreenState g_widescreen;

void rt_show_whole_frame() { rt_fatal("rt_show_whole_frame is not built yet"); }
void rt_widescreen_band_step(const std::uint8_t*, std::uint64_t) {
  rt_fatal("rt_widescreen_band_step is not built yet");
}
// The four results are passed by reference and stay unwritten here.
void rt_compute_output_rect(int, int, int&, int&, int&, int&) {
  rt_fatal("rt_compute_output_rect is not built yet");
}
void rt_window_to_game_coords(int, int, int&, int&) {
  rt_fatal("rt_window_to_game_coords is not built yet");
}
void rt_warp_host_cursor(int, int) { rt_fatal("rt_warp_host_cursor is not built yet"); }
