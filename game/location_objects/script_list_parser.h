// The script lists of compiled object descriptions: a signed count byte, then
// that many groups, each a trigger and instruction items between a group
// start and a group end. Each group becomes a `ScriptEntry`.
//
// The lists are resource data: a loader that knows the resource's end sets
// it as the current `ScopedResourceBound` around `object_desc_parse`.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Reads the script list at the stream pointer held at `cursor_address` and
// leaves the pointer after it; returns the list of `ScriptEntry` records (0
// when the count is 0).
std::uint32_t object_desc_parse(std::uint32_t cursor_address);
// Reads one item of a group into `entry` and leaves the stream pointer after
// it.
void script_item_parse(std::uint32_t entry, std::uint32_t cursor_address);
// A new empty `ScriptEntry`; the arguments are not read.
std::uint32_t script_entry_create(std::uint32_t cursor_address, std::int32_t header_length);
// The comparison of two instruction list nodes by the signed order byte of
// their records: positive when `a` belongs after `b`.
std::int32_t script_instruction_compare(std::uint32_t a, std::uint32_t b);
