// The synthetic game executable, laid out in guest memory where the game
// reads it: a code object that holds every function of the game, their case
// tables and the entry, and a data object that holds the game's data, the
// made-up texts and records it points at and the stack. Writers use the
// machine's own accessors (wr8, wr32, guest_copy_in) and the game's record
// layouts; `executable` turns the two objects into an LE executable.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "game/screen/frame_globals.h"
#include "tests/support/le_image_builder.h"

inline constexpr std::uint32_t kCodeBase = 0x410000;
inline constexpr std::uint32_t kProgramEntry = 0x4E9000;
inline constexpr std::uint32_t kDataBase = 0x4F0000;
// The made-up texts and records, above the game's own data and below the
// stack.
inline constexpr std::uint32_t kMadeUpData = 0x664000;
inline constexpr std::uint32_t kMadeUpDataEnd = 0x680000;
inline constexpr std::uint32_t kStackTop = 0x700000;
// The game's 640 x 480 frame, whose address the game takes from its data:
// zero-filled memory at the end of the data object, above the stack.
inline constexpr std::uint32_t kGameFrame = kStackTop;
inline constexpr std::uint32_t kDataEnd = kGameFrame + kFrameBytes;

// Reserves guest memory and commits the two objects, all zero; throws
// std::runtime_error when it cannot.
void open_guest_image();

// The text with its NUL at `address`.
void put_text(std::uint32_t address, std::string_view text);

// A text of the game's data at its guest address.
struct DataText {
  std::uint32_t address;
  std::string_view text;
};
void put_texts(std::span<const DataText> texts);
// The text with its NUL at the next free address of the made-up data: its
// address.
std::uint32_t add_text(std::string_view text);
// `size` zero bytes (aligned to 4) of the made-up data: their address.
std::uint32_t reserve_made_up(std::uint32_t size);

// The two objects, each with pages as far as its last byte that is not zero.
LeExecutable guest_image_executable();
