// Handler entries added to a control: a zeroed 20-byte `UiHandler` on the
// guest stack, filled with the entry's kind, value and routine, handed to
// `control_add_handler`, which copies it into the control's array.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

// Adds the entry {kind, value, the game function `routine`} to a control
// through `control_add_handler`; answers its id.
std::uint32_t add_control_entry(std::uint32_t control, std::uint8_t kind, std::uint32_t value,
                                GameFn routine);
// The same with the routine as a guest code address (0: an entry that only
// marks its kind, with no routine to call).
std::uint32_t add_control_entry_at(std::uint32_t control, std::uint8_t kind, std::uint32_t value,
                                   std::uint32_t routine);
