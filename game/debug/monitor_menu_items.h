// The debug monitor's tree of menus: top-level menus on the menu bar, each
// with its items, added and taken away.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
std::uint32_t debug_monitor_add_item(std::uint32_t name, std::uint32_t handler,
                                     std::uint32_t parent);
void debug_monitor_remove_item(std::uint32_t item, std::uint32_t parent);
