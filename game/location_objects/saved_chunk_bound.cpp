/*
 * Measures how much of a stream may still be read, and reads within that limit. Live bounds form a
 * stack linked through `outer_`, with `g_innermost_chunk_bound` on top; `saved_chunk_bytes_left`
 * searches it and falls back to the stream's end. A `SavedChunkReader` holds its allowance from
 * the moment it is built and counts it down itself, so reads made by others on the same stream are
 * not deducted.
 */
#include "game/location_objects/saved_chunk_bound.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "runtime/machine/guest_memory.h"

namespace {

const SavedChunkBound* g_innermost_chunk_bound = nullptr;

// Bytes read into the program's memory pass through a guest buffer of this
// size at most.
constexpr std::uint32_t kSavedBytesStep = 1024;

std::int64_t bound_stream_end(std::uint32_t stream, std::int64_t here) {
  if (static_cast<std::int32_t>(game_call<GameFn::fseek>(stream, 0u, kSeekEnd)) != 0) return -1;
  const std::int64_t end = saved_stream_position(stream);
  saved_stream_seek(stream, here);
  return end;
}

}  // namespace

std::int64_t saved_stream_position(std::uint32_t stream) {
  // Sign-extended from 32 bits, so a failed `ftell` stays -1 instead of becoming 4294967295.
  return static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
}

bool saved_stream_seek(std::uint32_t stream, std::int64_t position) {
  return position >= 0 &&
         game_call<GameFn::fseek>(stream, static_cast<std::uint32_t>(position), kSeekSet) == 0;
}

SavedChunkBound::SavedChunkBound(std::uint32_t stream, std::uint32_t chunk_bytes)
    : stream_(stream), outer_(g_innermost_chunk_bound) {
  const std::int64_t here = saved_stream_position(stream);
  // The sum is made in 64 bits: position 100 and 0xFFFFFFFF bytes give 4294967395, not a wrapped
  // 99.
  end_ = here < 0 ? -1 : here + chunk_bytes;
  g_innermost_chunk_bound = this;
}

// Bounds must end in the reverse order of their making, or the head would point at a dead one.
SavedChunkBound::~SavedChunkBound() { g_innermost_chunk_bound = outer_; }

std::int64_t saved_chunk_bytes_left(std::uint32_t stream) {
  const std::int64_t here = saved_stream_position(stream);
  if (here < 0) return -1;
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
  // Asking `fread` for zero bytes would return 0 and look like a failure.
  if (count == 0) return true;
  if (!fits(count)) return false;
  left_ -= count;
  return game_call<GameFn::fread>(address, count, 1u, stream_) == 1;
}

std::uint32_t saved_word(const SavedBytes& bytes, std::size_t offset) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i) word |= std::uint32_t{bytes.at(offset + i)} << (8 * i);
  return word;
}

std::optional<SavedBytes> SavedChunkReader::saved_bytes(std::uint32_t count) {
  // Checked before the vector is sized, so a count beyond the chunk allocates nothing.
  if (!fits(count)) return std::nullopt;
  SavedBytes bytes(count);
  const GuestFrame buffer(std::min(count, kSavedBytesStep));
  // 2500 bytes, for instance, arrive in steps of 1024, 1024 and 452.
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t step = std::min(count - done, kSavedBytesStep);
    if (!this->bytes(buffer.address(), step)) return std::nullopt;
    guest_copy_out(bytes.data() + done, buffer.address(), step);
    done += step;
  }
  return bytes;
}

std::optional<std::uint32_t> SavedChunkReader::word() {
  const GuestFrame word(4);
  if (!bytes(word.address(), 4)) return std::nullopt;
  return rd32(word.address());
}
