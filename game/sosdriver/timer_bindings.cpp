/*
 * Ties the identifiers of the timer service and its interrupt handler to their C++ functions,
 * which call one another by identifier through game_call.
 */
#include "game/sosdriver/timer_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/sosdriver/timer_events.h"
#include "game/sosdriver/timer_interrupt_handler.h"

namespace {

// The return frame must match the way a routine is entered. The dispatcher and the chain event are
// reached through a selector and an offset, so they return far; the interrupt handler returns
// through the processor's interrupt frame, which holds the flags as well. A wrong frame would
// leave the guest stack pointer off after the return. The other entries use the default frame.
constexpr std::array kSosTimerBindings = {
    GameBinding{GameFn::sos_timer_init, &game_function<&sos_timer_init>},
    GameBinding{GameFn::sos_timer_uninit, &game_function<&sos_timer_uninit>},
    GameBinding{GameFn::sos_timer_register_event, &game_function<&sos_timer_register_event>},
    GameBinding{GameFn::sos_timer_set_event_rate, &game_function<&sos_timer_set_event_rate>},
    GameBinding{GameFn::sos_timer_remove_event, &game_function<&sos_timer_remove_event>},
    GameBinding{GameFn::sos_timer_get_event_rate, &game_function<&sos_timer_get_event_rate>},
    GameBinding{GameFn::sos_timer_set_divisor, &game_function<&sos_timer_set_divisor>},
    GameBinding{GameFn::sos_timer_dispatch,
                &game_function<&sos_timer_dispatch, ReturnFrame::far_call>},
    GameBinding{GameFn::sos_timer_chain_event,
                &game_function<&sos_timer_chain_event, ReturnFrame::far_call>},
    GameBinding{GameFn::sos_timer_irq_handler,
                &game_function<&sos_timer_irq_handler, ReturnFrame::interrupt>},
    GameBinding{GameFn::sos_timer_program_pit, &game_function<&sos_timer_program_pit>},
    GameBinding{GameFn::sos_timer_install_handler, &game_function<&sos_timer_install_handler>},
    GameBinding{GameFn::sos_timer_mask_irq, &game_function<&sos_timer_mask_irq>},
    GameBinding{GameFn::sos_timer_unmask_irq, &game_function<&sos_timer_unmask_irq>},
    GameBinding{GameFn::sos_timer_remove_handler, &game_function<&sos_timer_remove_handler>},
    GameBinding{GameFn::sos_timer_chain_previous, &game_function<&sos_timer_chain_previous>},
};

}  // namespace

// The array has static storage, so the span stays valid throughout the run.
std::span<const GameBinding> sos_timer_bindings() { return kSosTimerBindings; }
