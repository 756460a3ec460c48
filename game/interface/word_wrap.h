// Word wrap: a text split into lines narrower than a pixel width in the
// current font, returned as a `WrappedLines` array: one guest pointer per
// line to a block of its own holding the line and a terminating 0, then a 0
// entry. The array grows by `grow_array` (4-byte entries, so its capacity
// runs 0, 127, 254 ...), and its owner frees it with free_text_lines.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The lines of the text for a width (the low 16 bits, signed); the second
// argument is not read. Lines break at CR and LF, which add one empty line,
// and where the width is reached: at the last white space of what fits, else
// two characters short of it. White space at the start of every line is
// skipped. Every line takes at least one character, so a width that admits
// none still ends. 0 for a text of 0; an empty or white-space text gives one
// empty line.
std::uint32_t wrap_text_lines(std::uint32_t text, std::uint32_t unused, std::uint32_t width);
// Frees every line of the array and then the array; nothing for 0.
void free_text_lines(std::uint32_t lines);
