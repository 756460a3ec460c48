// The dialogue history as readable text: one line per text entry, and for a
// recorded script line its speaker's label and text on one line and the
// partner's label and reply on the next.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Appends `text` and the line separator to the growable text whose block,
// string length and capacity are at the three addresses.
void dialogue_append_line(std::uint32_t text, std::uint32_t buffer_address,
                          std::uint32_t length_address, std::uint32_t capacity_address);
// A new text (the caller's) of the `n`-th newest conversation of the
// history, 0 when there is none or it holds nothing to show. The scripts
// that its lines come from are loaded for it and freed again without
// entering the pools.
std::uint32_t dialogue_format_lines(std::int32_t n);
