/*
 * Pairs the identifiers of the interrupt, timer, region-lock, critical-error and frame-output
 * routines with their C++ functions in a constant table, which interrupt_bindings hands out as a
 * span. The handlers that an interrupt enters sit beside the routines that install and remove
 * them, and differ from them in the return frame they are bound with.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/screen/critical_error.h"
#include "game/screen/interrupt_vectors.h"
#include "game/screen/movie_output_calls.h"
#include "game/screen/region_locks.h"
#include "game/screen/screen_bindings.h"
#include "game/screen/timer_interrupt.h"

namespace {

// issue_dpmi_call stands behind two identifiers, because restoring the virtual interrupt state
// needs no code of its own: disable_virtual_interrupts leaves 0900h or 0901h in ax, and that word
// is itself the DPMI function number that brings the former state back. A change to
// issue_dpmi_call therefore changes both.
constexpr std::array kInterruptBindings = {
    GameBinding{GameFn::hook_interrupt_vector, &game_function<&hook_interrupt_vector>},
    GameBinding{GameFn::restore_interrupt_vector, &game_function<&restore_interrupt_vector>},
    GameBinding{GameFn::install_timer, &game_function<&install_timer>},
    GameBinding{GameFn::remove_timer, &game_function<&remove_timer>},
    GameBinding{GameFn::set_timer_callback, &game_function<&set_timer_callback>},
    GameBinding{GameFn::set_timer_rate, &game_function<&set_timer_rate>},
    GameBinding{GameFn::timer_irq_handler,
                &game_function<&timer_irq_handler, ReturnFrame::interrupt>},
    GameBinding{GameFn::lock_code_region, &game_function<&lock_code_region>},
    GameBinding{GameFn::unlock_code_region, &game_function<&unlock_code_region>},
    GameBinding{GameFn::lock_data_region, &game_function<&lock_data_region>},
    GameBinding{GameFn::unlock_data_region, &game_function<&unlock_data_region>},
    GameBinding{GameFn::disable_virtual_interrupts, &game_function<&disable_virtual_interrupts>},
    GameBinding{GameFn::issue_dpmi_call, &game_function<&issue_dpmi_call>},
    GameBinding{GameFn::restore_virtual_interrupts, &game_function<&issue_dpmi_call>},
    GameBinding{GameFn::install_critical_error_handler,
                &game_function<&install_critical_error_handler>},
    GameBinding{GameFn::remove_critical_error_handler,
                &game_function<&remove_critical_error_handler>},
    GameBinding{GameFn::critical_error_handler,
                &game_function<&critical_error_handler, ReturnFrame::interrupt>},
    GameBinding{GameFn::reset_output_pointer, &game_function<&reset_output_pointer>},
    GameBinding{GameFn::call_frame_output_routine, &game_function<&call_frame_output_routine>},
};

}  // namespace

std::span<const GameBinding> interrupt_bindings() { return kInterruptBindings; }
