// Small text helpers of the dialogs: upper case in place, a string cut to a
// pixel width, and the routine that gives 0.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Converts the string to upper case in place with the library's toupper,
// each byte taken as a signed character; the address of its terminating 0.
std::uint32_t string_to_upper(std::uint32_t string);
// Removes characters from the end until the string, measured over at most
// 500 characters in the current font, is not wider than `width`; a negative
// width leaves the empty string. The width last measured.
std::uint32_t truncate_text_to_width(std::uint32_t string, std::int32_t width);
// 0, which callers pass where a routine wants no value (the size address of
// `load_resource`).
std::uint32_t stub_return_zero();
