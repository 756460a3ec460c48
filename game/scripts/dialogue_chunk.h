// The saved-game chunk of the dialogue engine: a 0 byte, the counts and
// capacities of the script table, the node pool and the state pool, their
// used parts as they stand in memory, the dialogue history's blocks (newest
// first, each behind its length) and the three voice-name buffers.
//
// A chunk read from a saved game is outside input: every count and length
// must lie inside the chunk, and each table's capacity within one growth
// step of its count; the chunk is read to its end into new blocks, and only
// a whole chunk replaces the tables, the history and the voice names.
#pragma once

#include <cstdint>

#include "game/records/dialogue_state.h"

// The table of the three voice-name buffers, 14 bytes each.
inline constexpr std::uint32_t kVoiceNameTable = 0x5683B4;
inline constexpr std::uint32_t kVoiceNameCount = 3;
inline constexpr std::uint32_t kVoiceNameBytes = 14;

// Game function, a serializer of the saved-game chunk table: size 0 writes
// the chunk to `stream`; any other size reads a chunk of exactly that many
// bytes (in a load's checking pass only checking them, with no block
// allocated). 0 when done; -1 on a failed write or read or a damaged chunk,
// which leaves the dialogue state as it was.
std::int32_t dialogue_tables_serialize(std::uint32_t stream, std::int32_t size);
