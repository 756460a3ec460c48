// Stand-ins for the mouse driver while it is being built. Each service stops
// the program naming itself.
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"

void rt_int33_mouse() { rt_fatal("rt_int33_mouse is not built yet"); }
void rt_mouse_motion(int, int) { rt_fatal("rt_mouse_motion is not built yet"); }
void rt_mouse_button(std::uint32_t, bool) { rt_fatal("rt_mouse_button is not built yet"); }
void rt_mouse_position(int&, int&) { rt_fatal("rt_mouse_position is not built yet"); }
void rt_mouse_set_position(int, int) { rt_fatal("rt_mouse_set_position is not built yet"); }
void rt_mouse_deliver_events() { rt_fatal("rt_mouse_deliver_events is not built yet"); }
void rt_call_mouse_handler(std::uint32_t, std::uint32_t) {
  rt_fatal("rt_call_mouse_handler is not built yet");
}
std::uint64_t mouse_motion_read_time() { rt_fatal("mouse_motion_read_time is not built yet"); }
void reset_mouse_driver() {}
