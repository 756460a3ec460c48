// The `ObjectRecord` made from the header item of a compiled object
// description.
#pragma once

#include <cstdint>

// The header item holds at least this many bytes: the table reads up to +209.
inline constexpr std::uint32_t kHeaderItemBytes = 210;

// Game function: a new record filled from the header item at `item`. Names
// longer than their record fields are cut; the conversation name loses its
// last two '-' parts when its 99th character is '-'.
std::uint32_t object_record_from_header(std::uint32_t item);
