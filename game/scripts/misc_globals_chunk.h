// The saved-game chunk of six small globals that have no chunk of their own:
// the positions of the choice list and of the conversation window, the
// pending script request, a game-state flag, a counter of the world module
// and the slider value of the location screen. Each value follows its u32
// tag (0 to 5); the tag 0xFFFFFFFF ends the chunk.
//
// A chunk read from a saved game is outside input: it is read to its end,
// tags in any order and any of them left out; a value or a tag cut by the
// chunk's end, or an unknown tag, fails the whole chunk and changes nothing.
#pragma once

#include <cstdint>

// Game function, a serializer of the saved-game chunk table: size 0 writes
// the chunk to `stream`; any other size reads a chunk of exactly that many
// bytes (in a load's checking pass only checking them). 0 when done, -1 on a
// failed write or read or a damaged chunk.
std::int32_t misc_globals_serialize(std::uint32_t stream, std::int32_t size);
