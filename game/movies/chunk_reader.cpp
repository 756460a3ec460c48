/*
 * Moves a movie stream through a circle of locked chunk buffers. The ring must exist before the
 * file is opened, because the open reads into slot 0 and makes it current. After that each step
 * reads at most one piece into the slot after the write slot, while the hand-out follows on the
 * read slot. Slot states pass the buffers between the two: the step turns free into filled or end,
 * the hand-out turns filled into current and then free. Progress inside a chunk sits in fields
 * that belong to no player, so a single stream can be under way at a time.
 */
#include "game/movies/chunk_reader.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/movies/movie_player.h"
#include "game/shell/memory.h"

namespace {

using movie_file::kChunkBufferBytes;
using movie_file::kChunkHeaderBytes;
using movie_file::kMaxChunkBytes;

// Both bounds are inclusive. A length read from a file passes here before it sizes a read into a
// chunk buffer.
bool chunk_length_fits(std::uint32_t length) {
  return length >= kChunkHeaderBytes && length <= kMaxChunkBytes;
}

bool read_all(std::int32_t stream, std::uint32_t buffer, std::uint32_t bytes) {
  return game_call<GameFn::resource_read>(stream, buffer, bytes) == bytes;
}

bool seek_and_read(std::int32_t stream, std::uint32_t offset, std::uint32_t buffer,
                   std::uint32_t bytes) {
  game_call<GameFn::resource_seek>(stream, offset, 0u);
  return read_all(stream, buffer, bytes);
}

// The chunk at `offset` whole into `buffer`: its header first for its length.
bool read_whole_chunk(std::int32_t stream, std::uint32_t offset, std::uint32_t buffer) {
  if (!seek_and_read(stream, offset, buffer, kChunkHeaderBytes)) return false;
  const std::uint32_t length = MovieChunk(buffer).length().get();
  // The second read starts at `offset` again, so the chunk lies in the buffer with its header in
  // front. A length of 1000 reads 16 bytes and then all 1000.
  return chunk_length_fits(length) && seek_and_read(stream, offset, buffer, length);
}

// Undoes the allocation in reverse: the region is unlocked while the buffer still exists, then
// freed.
void release_buffer(MovieChunkSlot slot) {
  game_call<GameFn::unlock_data_region>(slot.buffer().get(), kChunkBufferBytes);
  game_call<GameFn::mem_free>(slot.buffer().get(), kNoSourceFile, kNoSourceLine);
}

// The end state lasts: the write slot stays where it is, and a step does nothing unless the slot
// after it is free.
void mark_end(MovieChunkSlot slot) {
  slot.state().set(MovieChunkSlot::kEnd);
  kChunkReading.set(0);
}

void complete_chunk(MoviePlayer player, MovieChunkSlot next) {
  next.state().set(MovieChunkSlot::kFilled);
  next.cursor().set(next.chunk().first_frame());
  player.write_slot().set(next.address());
  kChunkReading.set(0);
}

// Reads the next piece of the chunk under way into `next`; false on a short
// read, which ends the stream.
bool read_piece(MoviePlayer player, MovieChunkSlot next) {
  // With 10000 of 25000 bytes done, the piece goes to buffer + 10000 and is the smaller of 15000
  // and kReadPieceBytes, so the last piece stops at the chunk's length.
  const std::uint32_t done = kChunkReadDone.get();
  const std::uint32_t piece =
      std::min(kChunkReadLength.get() - done, movie_file::kReadPieceBytes);
  kChunkReadPiece.set(piece);
  if (!read_all(player.stream().get(), next.buffer().get() + done, piece)) {
    mark_end(next);
    return false;
  }
  kChunkReadDone.set(done + piece);
  return true;
}

// Whether the record at `record` lies whole inside the chunk.
bool frame_fits(MovieChunk chunk, std::uint32_t record) {
  // The sums are made in 64 bits, since a large record length could wrap a 32-bit sum to a small
  // one. The header has to fit before its length field is read.
  const std::uint64_t end = chunk.end();
  if (record < chunk.first_frame() ||
      std::uint64_t{record} + movie_file::kFrameHeaderBytes > end)
    return false;
  return std::uint64_t{record} + MovieFrameHeader(record).length().get() <= end;
}

// The next frame record of a current slot, or 0 once none is left. The
// records chain by their lengths, so one that does not fit the chunk ends
// it: the records behind it cannot be found.
std::uint32_t take_chunk_frame(MovieChunkSlot slot) {
  const MovieChunk chunk = slot.chunk();
  const std::uint16_t left = chunk.frames_left().get();
  if (left == 0) return 0;
  const std::uint32_t record = slot.cursor().get();
  if (!frame_fits(chunk, record)) {
    chunk.frames_left().set(0);
    slot.cursor().set(chunk.first_frame());
    return 0;
  }
  // The cursor steps by the record's length: 500 bytes at 0x1000 move it to 0x11F4. After the last
  // record it returns to the first frame.
  chunk.frames_left().set(static_cast<std::uint16_t>(left - 1));
  slot.cursor().set(left == 1 ? chunk.first_frame()
                              : record + MovieFrameHeader(record).length().get());
  return record;
}

}  // namespace

// A length outside the range is pulled into it: 5 gives address + 16, 70000 gives address + 63488.
std::uint32_t MovieChunk::end() const {
  return address() + std::clamp(length().get(), kChunkHeaderBytes, kMaxChunkBytes);
}

std::uint32_t movie_ring_alloc(std::uint32_t address, std::int32_t minimum, std::int32_t wanted) {
  const MoviePlayer player(address);
  std::int32_t count = 0;
  while (count < wanted) {
    const std::uint32_t buffer =
        game_call<GameFn::mem_alloc>(kChunkBufferBytes, kNoAllocationKind, kNoSourceFile,
                                     kNoSourceLine);
    // Running out of memory is no failure yet; the minimum decides below whether the buffers
    // obtained are enough.
    if (buffer == 0) break;
    game_call<GameFn::lock_data_region>(buffer, kChunkBufferBytes);
    const auto index = static_cast<std::uint32_t>(count);
    const MovieChunkSlot slot = player.slot(index);
    if (index > 0) slot.previous().set(player.slot(index - 1).address());
    // This link may name a slot that is not made. For the last slot it is replaced when the circle
    // is closed, which also sets the first slot's `previous`.
    slot.next().set(player.slot(index + 1).address());
    slot.buffer().set(buffer);
    slot.cursor().set(buffer + kChunkHeaderBytes);
    slot.state().set(MovieChunkSlot::kFree);
    player.slot_count().set(static_cast<std::uint32_t>(++count));
  }
  // The second test matters when `minimum` is 0 or less, as an empty ring has no slot to link. A
  // ring of one slot links to itself.
  if (count >= minimum && count > 0) {
    const MovieChunkSlot first = player.slot(0);
    const MovieChunkSlot last = player.slot(static_cast<std::uint32_t>(count - 1));
    first.previous().set(last.address());
    last.next().set(first.address());
    player.read_slot().set(first.address());
    player.write_slot().set(first.address());
    return address;
  }
  // The address is returned here as well, so the result does not tell a failed allocation from a
  // good one.
  while (count > 0) {
    const MovieChunkSlot slot = player.slot(static_cast<std::uint32_t>(--count));
    release_buffer(slot);
    slot.buffer().set(0);
    player.slot_count().set(static_cast<std::uint32_t>(count));
  }
  return address;
}

std::uint32_t movie_ring_free(std::uint32_t address) {
  const MoviePlayer player(address);
  while (player.slot_count().get() != 0) {
    // The count drops before the buffer is released, so it does not cover a buffer already given
    // back.
    const std::uint32_t count = player.slot_count().get() - 1;
    player.slot_count().set(count);
    release_buffer(player.slot(count));
  }
  return address;
}

std::int32_t movie_file_open(std::uint32_t address, std::uint32_t name) {
  const MoviePlayer player(address);
  const std::int32_t stream = game_call<GameFn::resource_open>(name, 0u);
  // Stored before the first read, so that movie_file_close can close the stream after a failed
  // open too.
  player.stream().set(stream);
  const std::uint32_t buffer = player.slot(0).buffer().get();
  // The tests run in order and stop at the first failure. The colour count is checked before it
  // sizes a read of 3 bytes per colour, and the check chunk is read before the first chunk
  // replaces it in the same buffer.
  const bool read =
      read_all(stream, player.file_header(), movie_file::kFileHeaderBytes) &&
      seek_and_read(stream, player.video_header_offset().get(), player.video_header(),
                    movie_file::kVideoHeaderBytes) &&
      seek_and_read(stream, player.sound_header_offset().get(), player.sound_header(),
                    movie_file::kSoundHeaderBytes) &&
      player.fixed_count().get() <= movie_file::kMaxFixedColours &&
      seek_and_read(stream, player.fixed_colours_offset().get(), player.fixed_colours(),
                    3u * player.fixed_count().get()) &&
      read_whole_chunk(stream, player.check_chunk_offset().get(), buffer) &&
      read_whole_chunk(stream, player.first_chunk_offset().get(), buffer);
  if (!read) return -1;
  player.slot(0).state().set(MovieChunkSlot::kCurrent);
  player.slot(0).cursor().set(buffer + kChunkHeaderBytes);
  return 0;
}

void movie_file_close(std::uint32_t address) {
  game_call<GameFn::resource_close>(MoviePlayer(address).stream().get());
}

void movie_stream_step(std::uint32_t address) {
  const MoviePlayer player(address);
  const MovieChunkSlot next = player.current_write_slot().next_slot();
  // A slot that is filled or current still belongs to the hand-out; reading into it would
  // overwrite frames.
  if (next.state().get() != MovieChunkSlot::kFree) return;
  if (kChunkReading.get() == 0) {
    // The coming chunk's length stands in the chunk before it, so the write slot's buffer must
    // stay intact until the next read begins.
    const std::uint32_t length = player.current_write_slot().chunk().next_length().get();
    if (!chunk_length_fits(length)) {
      next.state().set(MovieChunkSlot::kEnd);
      return;
    }
    kChunkReadLength.set(length);
    kChunkReadDone.set(0);
    if (!read_piece(player, next)) return;
    // Set after the first piece, because a short read has already ended the stream. A chunk of one
    // piece is completed below in the same call.
    kChunkReading.set(1);
  } else if (kChunkReadDone.get() != kChunkReadLength.get() && !read_piece(player, next)) {
    return;
  }
  if (kChunkReadDone.get() == kChunkReadLength.get()) complete_chunk(player, next);
}

std::uint32_t movie_next_frame_record(std::uint32_t read_slot_field) {
  const GuestField<std::uint32_t> read_slot(read_slot_field);
  // Looping lets one call pass over chunks that have no frames left.
  for (;;) {
    const MovieChunkSlot slot(read_slot.get());
    const std::uint16_t state = slot.state().get();
    if (state == MovieChunkSlot::kFilled) slot.state().set(MovieChunkSlot::kCurrent);
    else if (state != MovieChunkSlot::kCurrent) return 0;
    if (const std::uint32_t record = take_chunk_frame(slot)) return record;
    const MovieChunkSlot next = slot.next_slot();
    const std::uint16_t next_state = next.state().get();
    // While the next slot is not ready this one stays current, so a later call finds it empty and
    // tries the move again.
    if (next_state != MovieChunkSlot::kFilled && next_state != MovieChunkSlot::kEnd) return 0;
    // From here the step may refill the buffer, so records handed out from it must no longer be in
    // use.
    slot.state().set(MovieChunkSlot::kFree);
    read_slot.set(next.address());
    if (next_state == MovieChunkSlot::kEnd) return 0;
  }
}
