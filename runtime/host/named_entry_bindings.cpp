#include "runtime/host/named_entry_bindings.h"

#include <array>

#include "runtime/host/hires_pass.h"
#include "runtime/host/named_entry.h"

namespace {

constexpr std::array kNamedEntryBindings = {
    GameBinding{GameFn::rt_hook_hr_begin, &named_entry_replacement<&rt_hook_hr_begin>},
    GameBinding{GameFn::rt_hook_hr_end, &named_entry_replacement<&rt_hook_hr_end>},
    GameBinding{GameFn::rt_hook_hr_flush, &named_entry_replacement<&rt_hook_hr_flush>},
};

}  // namespace

std::span<const GameBinding> named_entry_bindings() { return kNamedEntryBindings; }
