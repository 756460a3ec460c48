// The movie file reader: the ring of chunk buffers of a `MoviePlayer`, the
// open that reads the file's headers and its first chunk, the step that
// reads the following chunks a piece at a time into the slot after the
// write slot, and the hand-out of frame records from the read slot.
//
// A movie file comes from the user's disc: a chunk length outside 16 to
// 63488 bytes or more fixed colours than the record holds fails the open;
// a streamed chunk of such a length ends the stream; a chunk without frames
// ends at once, and a frame record that does not lie whole inside its chunk
// is passed over.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Up to `wanted` chunk buffers in a circle; fewer than `minimum` are given
// back again, leaving no slot. The player.
std::uint32_t movie_ring_alloc(std::uint32_t player, std::int32_t minimum, std::int32_t wanted);
std::uint32_t movie_ring_free(std::uint32_t player);
// 0, or -1 when a read falls short or a length or count is out of range;
// the stream stays open either way.
std::int32_t movie_file_open(std::uint32_t player, std::uint32_t name);
void movie_file_close(std::uint32_t player);
void movie_stream_step(std::uint32_t player);
// The next frame record of the read slot, or 0 when none is ready.
std::uint32_t movie_next_frame_record(std::uint32_t read_slot_field);
