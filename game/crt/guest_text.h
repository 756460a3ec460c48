// NUL-terminated texts in guest memory, as the run-time library's routines
// read and write them. A text that runs into the end of the guest space ends
// there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Characters before the terminating NUL, at most `limit` of them.
std::uint32_t guest_text_length(std::uint32_t address, std::uint32_t limit = UINT32_MAX);

// The text at `address`, at most `limit` characters of it.
std::string read_guest_text(std::uint32_t address, std::uint32_t limit = UINT32_MAX);

// Writes `text` and a terminating NUL at `address`.
void write_guest_text(std::uint32_t address, std::string_view text);

// Copies the text at `source` into a field of `field_bytes` bytes at
// `destination`: a text that does not fit is cut, and the copy always ends
// with a terminator inside the field.
void copy_guest_text_bounded(std::uint32_t destination, std::uint32_t source,
                             std::uint32_t field_bytes);
