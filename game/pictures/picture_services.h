// The picture library's small runtime: allocation with the library's source
// tags, its wrappers of the run-time library's string and formatting
// routines, its debug messages and a byte swap. (Its two error hooks, which
// do nothing, are the game's common empty routine.)
#pragma once

#include <cstdint>

// Zeroed memory from `mem_alloc`; 0 when memory is exhausted.
std::uint32_t picture_alloc(std::uint32_t size);
// `mem_free` of the block; nothing for 0.
void picture_free(std::uint32_t block);

std::uint32_t picture_strcpy(std::uint32_t destination, std::uint32_t source);
std::uint32_t picture_strcat(std::uint32_t destination, std::uint32_t source);
std::int32_t picture_strcmp(std::uint32_t a, std::uint32_t b);
// sprintf with one 32-bit value; `picture_format_int_2` is the same routine.
std::int32_t picture_format_int(std::uint32_t buffer, std::uint32_t format, std::uint32_t value);
// sprintf with one float, widened to a double as a variable argument is.
std::int32_t picture_format_float(std::uint32_t buffer, std::uint32_t format, float value);

// The message through the debug print (shown only while the debug flag is on).
void picture_message(std::uint32_t message);
// Prints the library's fixed text; 0.
std::uint32_t picture_stub_message();
// The value with its four bytes in reverse order.
std::uint32_t picture_swap_long(std::uint32_t value);
