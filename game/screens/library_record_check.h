// The check that a library record read from the index resource holds
// everything it names inside its own bytes.
#pragma once

#include <cstdint>

// Whether the record whose `length` bytes lie at `record`, and which starts at
// `start` of the record area (its fields count from there), holds its header
// and child offsets, and each text it names up to its NUL and its picture
// with all its pixels, inside those bytes.
bool library_record_is_whole(std::uint32_t record, std::uint32_t start, std::uint32_t length);
