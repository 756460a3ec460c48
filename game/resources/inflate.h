// The game's own inflate: deflated archive members decoded from the archive
// reader's input buffer into its sliding window, which is flushed into the
// member's output block. Every function is a game function; results are the
// codes of inflate_state.h.
#pragma once

#include <cstdint>

// Decodes one member: 0, or the code of the first block that failed (the
// window is then not flushed).
std::uint32_t inflate_member();
// Decodes the next block and stores its last-block bit at `last_block`.
std::uint32_t inflate_next_block(std::uint32_t last_block);
std::uint32_t copy_stored_block();
// Builds the fixed code's tables when they are not built yet and decodes a
// block with them; they stay until release_fixed_tables.
std::uint32_t decode_fixed_block();
std::uint32_t decode_dynamic_block();
// Decodes literals and length/distance pairs up to the end of the block with
// the given tables and root widths: 0, or 1 for bad data.
std::uint32_t decode_block_symbols(std::uint32_t literal_table, std::uint32_t distance_table,
                                   std::int32_t literal_width, std::int32_t distance_width);
// Frees the fixed code's tables; 0.
std::uint32_t release_fixed_tables();
