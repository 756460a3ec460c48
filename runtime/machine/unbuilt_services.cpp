// Services of the machine whose machinery is not built yet. Each one stops
// the program with a message that names it.
#include "runtime/machine/event_pump.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"
#include "runtime/machine/multiplex.h"

void rt_int16_keyboard() { rt_fatal("rt_int16_keyboard is not built yet"); }
int rt_key_available() { rt_fatal("rt_key_available is not built yet"); }
int rt_read_key(std::uint16_t&, bool) { rt_fatal("rt_read_key is not built yet"); }
void rt_int2f_multiplex() { rt_fatal("rt_int2f_multiplex is not built yet"); }
void rt_int33_mouse() { rt_fatal("rt_int33_mouse is not built yet"); }
void rt_mouse_deliver_events() { rt_fatal("rt_mouse_deliver_events is not built yet"); }
void rt_pump_events() { rt_fatal("rt_pump_events is not built yet"); }
