// Stand-ins for the mouse driver while it is being built. Each service stops
// the program naming itself.
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"

void rt_int33_mouse() { rt_fatal("rt_int33_mouse is not built yet"); }
void rt_mouse_deliver_events() { rt_fatal("rt_mouse_deliver_events is not built yet"); }
void rt_call_mouse_handler(std::uint32_t, std::uint32_t) {
  rt_fatal("rt_call_mouse_handler is not built yet");
}
