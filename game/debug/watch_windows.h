// Watch windows: one entry for each field of a record in guest memory, laid
// out by a watch layout of the game's data; the values formatted into the
// entries' texts, and edited texts written back.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

// Game functions (arguments and results as the guest sees them).
std::uint32_t debug_monitor_watch_window(std::uint32_t layout, std::uint32_t record);
void monitor_entries_refresh(std::uint32_t window);
void monitor_entries_store(std::uint32_t window);

// The cases of the refresh's table of type codes, entered only through the
// table inside a refresh.
[[noreturn]] void fail_watch_format_case_entry(GameFn format_case);
template <GameFn FormatCase>
void watch_format_case_entry() {
  fail_watch_format_case_entry(FormatCase);
}
