// What the saved-game routines share: the names of their files, made in name
// buffers in guest memory, the write of the slot directory file and the
// load's check of a data file.
#pragma once

#include <cstdint>

#include "game/shell/replaced_file.h"

inline constexpr std::uint32_t kSaveNameBufferBytes = 256;

// The name formats of the game's data that the writes use: a data file's,
// with the game directory and the file number, and the slot directory's,
// with the game directory.
inline constexpr std::uint32_t kSaveDataNameFormat = 0x4F00D3;
inline constexpr std::uint32_t kSlotDirectoryNameFormat = 0x4F018A;

// Formats a file name from the game directory, and for a data file its file
// number, into a name buffer. False when the name does not fit the buffer: it
// names no file, and the caller treats it as a file that cannot be opened.
bool format_save_file_name(std::uint32_t buffer, std::uint32_t format);
bool format_save_file_name(std::uint32_t buffer, std::uint32_t format, std::int32_t file_number);

// The files the game keeps and rewrites: every slot's data file, the slot
// directory and the settings file.
KeptFileNames files_the_game_keeps();

// Replaces the slot directory file with the description block. A failure is
// not reported to the player and keeps the earlier file whole.
void write_slot_directory();

// Whether the data file named by the guest text `name` is one that the load
// would take: read once and checked whole by the serializers' checking pass,
// nothing of the running game changed.
bool saved_game_passes_check(std::uint32_t name);

// Whether the file named by the guest text `name` begins as every data file
// that a save writes: its bytes, as far as it has any of the signature's
// length, are the signature's (an empty file too).
bool begins_as_saved_game(std::uint32_t name);

// At start-up: a slot directory file whose first write was cut short after
// its new file was written gets it back when that file holds a whole
// description block; once it is done, the new files that writes cut short
// left beside a whole directory (an empty file or a whole block) are deleted.
void finish_cut_short_slot_directory(const KeptFileNames& kept);
void remove_left_over_slot_directories(const KeptFileNames& kept);
