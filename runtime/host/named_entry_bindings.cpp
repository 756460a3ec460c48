/*
 * Ties each replacement body to the GameFn of the same name. The adapter made by
 * named_entry_replacement sets up the frame before the body runs.
 */
#include "runtime/host/named_entry_bindings.h"

#include <array>

#include "runtime/host/diagnostic_entries.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/movie_entry.h"
#include "runtime/host/named_entry.h"

namespace {

// The array's size follows from its rows, and each body is a template argument, so every row has
// its own adapter.
constexpr std::array kNamedEntryBindings = {
    GameBinding{GameFn::rt_hook_hr_begin, &named_entry_replacement<&rt_hook_hr_begin>},
    GameBinding{GameFn::rt_hook_hr_end, &named_entry_replacement<&rt_hook_hr_end>},
    GameBinding{GameFn::rt_hook_hr_flush, &named_entry_replacement<&rt_hook_hr_flush>},
    GameBinding{GameFn::rt_hook_movie_play, &named_entry_replacement<&rt_hook_movie_play>},
    GameBinding{GameFn::rt_hook_dbg_camera, &named_entry_replacement<&rt_hook_dbg_camera>},
    GameBinding{GameFn::rt_hook_dbg_msg, &named_entry_replacement<&rt_hook_dbg_msg>},
    GameBinding{GameFn::rt_hook_dbg_warp, &named_entry_replacement<&rt_hook_dbg_warp>},
    GameBinding{GameFn::rt_hook_dbg_warp2, &named_entry_replacement<&rt_hook_dbg_warp2>},
};

}  // namespace

// The table has static storage, so the span stays valid.
std::span<const GameBinding> named_entry_bindings() { return kNamedEntryBindings; }
