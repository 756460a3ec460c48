// The game's data archive: opening it registers every member of its
// directory file in a resource set; the handle can be closed for a while and
// opened again.
#pragma once

#include <cstdint>

// Results of zip_open_archive.
inline constexpr std::uint32_t kArchiveOpened = 0;
inline constexpr std::uint32_t kArchiveUnavailable = 4;
inline constexpr std::uint32_t kArchiveMissing = 9;
inline constexpr std::uint32_t kArchiveIsFolder = 76;

// Empties the set's hash table and gives it a fresh entry array. With a path,
// allocates the window and the input buffer, opens the archive and walks its
// directory file, calling the callback (a guest code address) before each
// record with the number of records after it.
std::uint32_t zip_open_archive(std::uint32_t set, std::uint32_t path, std::uint32_t callback);
std::uint32_t zip_close_archive(std::uint32_t set);
void archive_close_handle();
// Opens the archive again, trying every 192 game-clock units until it opens.
void archive_reopen_wait();

// What the reopen wait runs when the poll flag asks for a poll: the poll
// itself unless a test puts another in place (null puts the poll back).
void set_archive_wait_poll(void (*poll)());
