/*
 * Writes the world image to a saved game or reads it back, the length argument choosing the
 * direction. Reading goes through a scratch block, so the live image is touched only after the
 * whole chunk has arrived and passed its check. The current place and the working settings live
 * outside the image, so they are copied in before a write and out after a read.
 */
#include "game/starmap/database/world_chunk.h"

#include "game/binding/game_function.h"
#include "game/shell/memory.h"
#include "game/shell/saved_game_check.h"
#include "game/starmap/database/world_database.h"

namespace {

constexpr std::int32_t kWorldChunkFailed = -1;

void save_current_place(const WorldDatabase& database) {
  for (std::uint32_t word = 0; word < kPlaceWordCount; ++word)
    database.saved_place_word(word).set(place_ref_word(kCurrentPlace, word).get());
}

void restore_current_place(const WorldDatabase& database) {
  for (std::uint32_t word = 0; word < kPlaceWordCount; ++word)
    place_ref_word(kCurrentPlace, word).set(database.saved_place_word(word).get());
}

std::int32_t write_world_image(std::uint32_t stream) {
  const WorldDatabase database = world_database();
  // Both copies must come before the write, or the chunk would hold the place and settings of an
  // earlier moment.
  save_current_place(database);
  store_world_settings(database);
  const std::uint32_t size = kWorldImageSize.get();
  // The image is written as one item of `size` bytes, so a short write counts 0 items and is told
  // as a failure.
  return game_call<GameFn::fwrite>(database.address(), size, 1u, stream) == 1
             ? static_cast<std::int32_t>(size)
             : kWorldChunkFailed;
}

// Reads the chunk into `scratch`: whether it was read whole and holds a
// whole image.
bool read_world_image(std::uint32_t stream, std::uint32_t scratch, std::uint32_t size) {
  return game_call<GameFn::fread>(scratch, size, 1u, stream) == 1 &&
         world_image_is_whole(scratch, size);
}

void apply_world_image(std::uint32_t scratch, std::uint32_t size) {
  const WorldDatabase database = world_database();
  game_call<GameFn::memcpy>(database.address(), scratch, size);
  // Set after the copy, which would otherwise overwrite the flag with its saved value.
  database.restored().set(1);
  restore_current_place(database);
  load_world_settings(database);
}

std::int32_t read_world_chunk(std::uint32_t stream, std::uint32_t length) {
  const std::uint32_t size = kWorldImageSize.get();
  // Equal sizes also guarantee that the later copy fits the loaded image exactly.
  if (length != size) return kWorldChunkFailed;
  const std::uint32_t scratch =
      game_call<GameFn::mem_alloc>(size, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (scratch == 0) return kWorldChunkFailed;
  const bool read = read_world_image(stream, scratch, size);
  // A checking pass still answers the size for a good chunk, but leaves the live image alone.
  if (read && !saved_game_checking()) apply_world_image(scratch, size);
  game_call<GameFn::mem_free>(scratch, kNoSourceFile, kNoSourceLine);
  return read ? static_cast<std::int32_t>(size) : kWorldChunkFailed;
}

}  // namespace

std::int32_t world_serialize_chunk(std::uint32_t stream, std::uint32_t length) {
  return length == 0 ? write_world_image(stream) : read_world_chunk(stream, length);
}
