// The resource set: the entries of the archive's members and of loose files,
// found by name through 4096 hash chains, names compared without regard to
// case; and the installation directory that loose-file paths start from.
#pragma once

#include <cstdint>

// Hash value 0 to 4095 of a name: the sum of each character, upper-cased and
// taken as a signed byte, times its 1-based position.
std::uint32_t resource_name_hash(std::uint32_t name);
// The entry of that name, or 0. Names longer than 13 characters are never
// found, since no entry holds one.
std::uint32_t resource_find_entry(std::uint32_t set, std::uint32_t name);
// Appends an entry (growing the array by a fifth when it is full) and puts it
// at the end of its hash chain. A name of more than 13 characters, or whose
// text is shorter than `name_length`, cannot be kept whole: it is left out,
// with a log line naming it.
void resource_add_entry(std::uint32_t set, std::uint32_t name, std::uint32_t method,
                        std::uint32_t size, std::uint32_t packed_size, std::int32_t data_offset,
                        std::uint32_t name_length);
// A loose file: the 14-byte name record holds the name and, in byte 13, the
// location code. An entry of that name becomes the loose file's; otherwise a
// new entry is added.
void resource_register_loose_file(std::uint32_t set, std::uint32_t name_record, std::uint32_t size);
// The installation directory, ending in a backslash.
void copy_resource_directory(std::uint32_t set, std::uint32_t path);
void set_resource_directory(std::uint32_t path);
// 1 when the set holds the name; a name of 0 ends the game.
std::uint8_t resource_exists(std::uint32_t name);

// The 14-byte name record of a loose file: the name, at most 12 characters
// and its terminator, then the location code.
inline constexpr std::uint32_t kNameRecordSize = 14;
inline constexpr std::uint32_t kNameRecordCode = 13;
inline constexpr std::uint32_t kNameRecordLongestName = 12;
