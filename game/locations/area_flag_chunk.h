// The saved-game chunk of the `AreaFlagRecord`s: each record as an i32 byte
// count and its first bytes (header, enabled bytes and three zeros), in list
// order, ended by the count 0xFFFFFFFF. A chunk read from a saved game is
// outside input.
#pragma once

#include <cstdint>

// Game function, a serializer of the saved-game chunk table: size 0 writes
// the records to `stream`; any other size reads a chunk of exactly that many
// bytes, whose records replace the list (in a load's checking pass it only
// checks them and changes nothing). 1 on success, -1 on a failed write, read
// or allocation or on a damaged chunk, which leaves the list as it was.
std::int32_t serialize_area_flags(std::uint32_t stream, std::int32_t size);
