// The object manager's start and end: the one `LocationRecord` made with its
// start values and the global objects loaded, and freed again with the
// object lists it holds; with three small entries that the game reaches only
// through pointers in its data.
#pragma once

#include <cstdint>

// Head of a chain of records keyed by their word at +4; nothing fills it.
inline constexpr std::uint32_t kKeyedRecords = 0x6115B4;

// Game functions (arguments and results as the guest sees them).
void objects_startup();
// Frees the location record's object lists (not the objects) and the record,
// and clears the pointer to it; without a record it does nothing.
void objects_shutdown();
// Unlinks and frees every keyed record whose key is `key`.
void object_keyed_records_free(std::uint32_t key);
void object_manager_nop();
// Opens the debug monitor's watch window over `value` and, when the low byte
// of `run` is set, runs the monitor; nothing without a monitor.
void object_debug_watch(std::uint32_t value, std::uint32_t run);
