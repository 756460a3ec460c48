// The one preload stream of start-up: a resource read into a block chunk by
// chunk, each call taking as many 2048-byte blocks as fit a budget of game
// clock, so that the loading animation keeps running while its data arrives.
#pragma once

#include <cstdint>

// Guest globals of the preload stream.
inline constexpr std::uint32_t kPreloadSlot = 0x502F78;       // -1 when none is open
inline constexpr std::uint32_t kPreloadBlockTime = 0x502F7C;  // clock per block; -1 unmeasured
inline constexpr std::uint32_t kPreloadWritePointer = 0x58EE68;
inline constexpr std::uint32_t kPreloadBytesLeft = 0x58EE6C;
inline constexpr std::uint32_t kPreloadBytesRead = 0x58EE70;

// Opens the stream and returns the block its bytes will fill (the caller
// frees it); 0 while another preload stream is open. A failure ends the game.
std::uint32_t open_preload_resource(std::uint32_t name);
// Reads the next chunk within `budget` units of game clock and stores the
// bytes read so far through `count_address`; 1 once everything is read.
std::uint32_t read_preload_chunk(std::int32_t budget, std::uint32_t count_address);
void close_preload_resource();
