/*
 * Tells how many bytes a reader may still take from a stream, measured to the end of the current
 * chunk or, without a chunk bound, to the end of the file. Bounds form a chain through one global
 * pointer: the constructor puts a bound in front and the destructor restores the outer one, so
 * they must end in reverse order of creation.
 */
#include "game/world/saved_chunk_bound.h"

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "runtime/machine/guest_memory.h"

namespace {

const SavedChunkBound* g_innermost_chunk_bound = nullptr;

std::int64_t bound_stream_position(std::uint32_t stream) {
  return static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
}

std::int64_t bound_stream_end(std::uint32_t stream, std::int64_t here) {
  if (static_cast<std::int32_t>(game_call<GameFn::fseek>(stream, 0u, kSeekEnd)) != 0) return -1;
  const std::int64_t end = bound_stream_position(stream);
  // Measuring moved the position, so it is put back for the next read.
  game_call<GameFn::fseek>(stream, static_cast<std::uint32_t>(here), kSeekSet);
  return end;
}

}  // namespace

SavedChunkBound::SavedChunkBound(std::uint32_t stream, std::uint32_t chunk_bytes)
    : stream_(stream), outer_(g_innermost_chunk_bound) {
  const std::int64_t here = bound_stream_position(stream);
  // The sum is 64 bits wide and cannot wrap. A chunk of 24 bytes at position 100 ends at 124; at
  // position 110, 14 bytes are left.
  end_ = here < 0 ? -1 : here + chunk_bytes;
  g_innermost_chunk_bound = this;
}

SavedChunkBound::~SavedChunkBound() { g_innermost_chunk_bound = outer_; }

std::int64_t saved_chunk_bytes_left(std::uint32_t stream) {
  const std::int64_t here = bound_stream_position(stream);
  if (here < 0) return -1;
  // The search runs from the innermost bound outwards and skips bounds of other streams.
  for (const SavedChunkBound* bound = g_innermost_chunk_bound; bound; bound = bound->outer_)
    if (bound->stream_ == stream) return bound->end_ < 0 ? -1 : bound->end_ - here;
  const std::int64_t end = bound_stream_end(stream, here);
  return end < 0 ? -1 : end - here;
}

void write_chunk_word(std::uint32_t stream, std::uint32_t value) {
  const GuestFrame word(4);
  wr32(word.address(), value);
  game_call<GameFn::fwrite>(word.address(), 4u, 1u, stream);
}

bool SavedChunkReader::bytes(std::uint32_t address, std::uint32_t count) {
  if (count == 0) return true;
  if (!fits(count)) return false;
  left_ -= count;
  // The bytes are asked for as one item, so a partial read gives 0 and counts as failure.
  return game_call<GameFn::fread>(address, count, 1u, stream_) == 1;
}

std::optional<std::uint32_t> SavedChunkReader::word() {
  const GuestFrame word(4);
  if (!bytes(word.address(), 4)) return std::nullopt;
  return rd32(word.address());
}
