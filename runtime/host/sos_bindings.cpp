/*
 * Pairs each sound driver entry point with the wrapper that game_function instantiates for it, and
 * hands the table out as a read-only span. The table is a compile-time constant with static
 * storage, so the span stays valid for the whole run.
 */
#include "runtime/host/sos_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "runtime/host/sos_driver.h"

namespace {

// Each row names its function twice, and both names must agree: the wrapper of another function
// would compile just as well.
constexpr std::array kSosBindings = {
    GameBinding{GameFn::rt_sos_start_sample, &game_function<&rt_sos_start_sample>},
    GameBinding{GameFn::rt_sos_continue_sample, &game_function<&rt_sos_continue_sample>},
    GameBinding{GameFn::rt_sos_stop_sample, &game_function<&rt_sos_stop_sample>},
    GameBinding{GameFn::rt_sos_sample_done, &game_function<&rt_sos_sample_done>},
    GameBinding{GameFn::rt_sos_get_sample_position, &game_function<&rt_sos_get_sample_position>},
    GameBinding{GameFn::rt_sos_set_sample_volume, &game_function<&rt_sos_set_sample_volume>},
    GameBinding{GameFn::rt_sos_set_master_volume, &game_function<&rt_sos_set_master_volume>},
    GameBinding{GameFn::rt_sos_noop_a, &game_function<&rt_sos_noop_a>},
    GameBinding{GameFn::rt_sos_noop_b, &game_function<&rt_sos_noop_b>},
    GameBinding{GameFn::rt_sos_init_driver, &game_function<&rt_sos_init_driver>},
    GameBinding{GameFn::rt_sos_uninit_driver, &game_function<&rt_sos_uninit_driver>},
    GameBinding{GameFn::rt_sos_get_capabilities, &game_function<&rt_sos_get_capabilities>},
};

}  // namespace

std::span<const GameBinding> sos_bindings() { return kSosBindings; }
