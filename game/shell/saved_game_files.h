// What the saved-game routines share: the names of their files, made in name
// buffers in guest memory, the write of the slot directory file and the
// load's check of a data file.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kSaveNameBufferBytes = 256;

// Formats a file name from the game directory, and for a data file its file
// number, into a name buffer. False when the name does not fit the buffer: it
// names no file, and the caller treats it as a file that cannot be opened.
bool format_save_file_name(std::uint32_t buffer, std::uint32_t format);
bool format_save_file_name(std::uint32_t buffer, std::uint32_t format, std::int32_t file_number);

// Replaces the slot directory file with the description block. A failure is
// not reported to the player and keeps the earlier file whole.
void write_slot_directory();

// Whether the data file named by the guest text `name` is one that the load
// would take: read once and checked whole by the serializers' checking pass,
// nothing of the running game changed.
bool saved_game_passes_check(std::uint32_t name);
