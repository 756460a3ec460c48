// Stand-ins for the event pump, the keyboard BIOS and the multiplex services
// while they are being built. Each service stops the program naming itself.
#include "runtime/machine/event_pump.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/log.h"
#include "runtime/machine/multiplex.h"

void rt_pump_events() { rt_fatal("rt_pump_events is not built yet"); }
std::uint32_t rt_mouse_buttons() { rt_fatal("rt_mouse_buttons is not built yet"); }
void reset_event_pump() {}
void rt_int16_keyboard() { rt_fatal("rt_int16_keyboard is not built yet"); }
void rt_push_key(std::uint16_t) { rt_fatal("rt_push_key is not built yet"); }
int rt_key_available() { rt_fatal("rt_key_available is not built yet"); }
int rt_read_key(std::uint16_t&, bool) { rt_fatal("rt_read_key is not built yet"); }
void reset_key_queue() {}
void rt_int2f_multiplex() { rt_fatal("rt_int2f_multiplex is not built yet"); }
