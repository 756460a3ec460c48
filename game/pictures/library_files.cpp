/*
 * Tries the prefixed path and then the bare name, building both in the caller's buffer, so that a
 * later report can name the path tried last.
 */
#include "game/pictures/library_files.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/pictures/cache_records.h"

namespace {

bool open_path(std::uint32_t path) {
  return game_call<GameFn::picture_stream_open>(path, kLoaderReadMode) != 0;
}

}  // namespace

bool open_library_file(std::uint32_t prefix, std::uint32_t name, std::uint32_t path) {
  copy_guest_text_bounded(path, prefix, kLibraryNameBytes);
  const std::uint32_t prefix_length = guest_text_length(path);
  // The name gets only the room that the prefix left.
  copy_guest_text_bounded(path + prefix_length, name, kLibraryNameBytes - prefix_length);
  if (open_path(path)) return true;
  copy_guest_text_bounded(path, name, kLibraryNameBytes);
  return open_path(path);
}
