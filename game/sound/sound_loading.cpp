/*
 * Wraps the allocator and resource reads for sound data, and unpacks 4-bit sounds through a
 * temporary buffer that is freed on each path out.
 */
#include "game/sound/sound_loading.h"

#include <limits>

#include "game/shell/memory.h"
#include "game/sound/adpcm_decoding.h"

std::uint32_t allocate_sound_block(std::uint64_t bytes, std::uint32_t kind) {
  if (bytes > std::numeric_limits<std::uint32_t>::max()) return 0;
  return game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(bytes), kind, kNoSourceFile,
                                      kNoSourceLine);
}

void free_sound_block(std::uint32_t block) {
  game_call<GameFn::mem_free>(block, kNoSourceFile, kNoSourceLine);
}

bool read_sound_bytes(std::int32_t slot, std::uint32_t destination, std::uint32_t size) {
  // A short read counts as failure, so callers never go on with a partly filled block.
  return game_call<GameFn::resource_read>(slot, destination, size) == size;
}

bool read_decoded(std::int32_t slot, std::uint32_t kind, std::uint32_t flags,
                  const SoundLoadFrame& locals, std::uint32_t destination) {
  const std::uint32_t packed = locals.size();
  const std::uint32_t buffer = allocate_sound_block(packed, kind);
  if (buffer == 0) return false;
  if (!read_sound_bytes(slot, buffer, packed)) {
    free_sound_block(buffer);
    return false;
  }
  // The decoder state lies in the caller's locals just after the size word, and has to be set to
  // its start before decoding, which carries it along.
  const AdpcmState state = locals.decoder_state();
  start_decoder_states(state, flags);
  decode_adpcm(flags, buffer, destination, static_cast<std::uint32_t>(4 * std::uint64_t{packed}),
               state);
  free_sound_block(buffer);
  return true;
}
