// Saved games: per slot a data file of nine tagged, length-prefixed chunks
// that the serializers of the game's subsystems write and read, and one slot
// directory file with the player's nine slot descriptions.
//
// Slot -1 is the initial saved game of a new start; slots 0 to 8 are the
// player's. The file number in a data file's name is the slot plus one.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kInitialSaveSlot = -1;

// The chunk table of the game's data: nine entries of a tag and the guest
// address of the chunk's serializer, in file order. A serializer is called
// with (stream, size): size 0 writes its chunk's data at the stream's
// position, a size above 0 reads exactly that many bytes (only checking
// them while saved_game_checking() holds); a negative result is a failure.
inline constexpr std::uint32_t kSaveChunkTable = 0x502A60;
inline constexpr std::uint32_t kSaveChunkCount = 9;
inline constexpr std::uint32_t kSaveChunkEntryBytes = 8;
inline constexpr std::uint32_t kSaveChunkTag = 0;
inline constexpr std::uint32_t kSaveChunkSerializer = 4;

// A data file: the signature, then each chunk as its tag, its length and its
// data; tag and length are 32-bit words, and the length counts itself and the
// data.
inline constexpr std::uint32_t kSaveSignatureBytes = 11;
inline constexpr std::uint32_t kSaveWordBytes = 4;

// Nine pointers to the slot descriptions of 31 bytes, each a text of at most
// 30 characters; the game menu points them at consecutive parts of one
// 279-byte block, which the slot directory file holds as it is.
inline constexpr std::uint32_t kSaveDescriptionTable = 0x589508;
inline constexpr std::uint32_t kSaveSlotCount = 9;
inline constexpr std::uint32_t kSaveDescriptionBytes = 31;
inline constexpr std::uint32_t kSaveHeaderBytes = kSaveSlotCount * kSaveDescriptionBytes;

// The game menu's state byte: a failed load sets it to 1.
inline constexpr std::uint32_t kMenuState = 0x589534;

// At start-up, before anything reads or makes a saved game: a data file
// whose save was cut short after its new file was written, so that the slot
// has no file but the new one under its temporary name, gets it back when
// that file passes the load's check; so does a slot directory cut short
// after its first write, when the new file holds a whole description block.
// A temporary file that does not stays as it is, and so does one that may
// be another slot's (slot names that differ in their last character only
// share their temporary names). Then the new files that saves cut short left
// beside a slot's whole data file are deleted (a file under a temporary name
// that does not begin as a saved game stays), and so are those of directory
// writes beside a whole directory. While a slot that shares those names has
// no whole file, only a new file that is cut off, or the same as a sharing
// slot's file, goes: another may be the only copy of a save, and the user is
// told where it is and how to get it back.
void finish_cut_short_saves();

// Game functions (arguments and results as the guest sees them).

// Writes the slot's data file and, for a player's slot, then the slot
// directory. The slot's earlier data file is replaced only by a complete one,
// in one step. 1 when the data file was saved, 0 when the slot kept its
// earlier file (a failed write of the slot directory keeps its earlier file
// and is not told).
std::int32_t save_game(std::int32_t slot);
// Reads the slot's data file back through the serializers: 0xFF00 OR the
// location number of the current location record, or -1 when the file is
// missing or bad. The whole file is checked before anything is loaded: after
// a -1 no chunk is loaded and the screen and sound are as they were.
std::int32_t load_game(std::int32_t slot);
// Fills the description block from the slot directory file when there is
// one.
void read_save_header();
