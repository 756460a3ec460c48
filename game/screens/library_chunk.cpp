// The library's chunk of a saved game: the hidden bit set and the read list
// of the state in `library_state`, 540 bytes as they lie in the state.
#include "game/binding/game_function.h"
#include "game/screens/entry_library.h"
#include "game/records/library_records.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kLibraryChunkFailed = -1;
constexpr auto kLibraryChunkBytes = static_cast<std::int32_t>(LibraryState::kSavedBlockBytes);

std::int32_t write_block(std::uint32_t stream, const LibraryState& state) {
  return game_call<GameFn::fwrite>(state.saved_block(), LibraryState::kSavedBlockBytes, 1u,
                                   stream) == 1
             ? kLibraryChunkBytes
             : kLibraryChunkFailed;
}

// The block is read aside and checked whole; only a checked block, in the
// applying pass of a load, replaces the state's.
std::int32_t read_block(std::uint32_t stream, const LibraryState& state) {
  const GuestFrame block(LibraryState::kSavedBlockBytes);
  if (game_call<GameFn::fread>(block.address(), LibraryState::kSavedBlockBytes, 1u, stream) != 1)
    return kLibraryChunkFailed;
  const std::int32_t count = rds32(block.address() + LibraryState::kSavedReadCount);
  if (count < 0 || count > LibraryState::kReadListCapacity) return kLibraryChunkFailed;
  if (!saved_game_checking())
    game_call<GameFn::memcpy>(state.saved_block(), block.address(), LibraryState::kSavedBlockBytes);
  return kLibraryChunkBytes;
}

}  // namespace

std::int32_t library_save_chunk(std::uint32_t stream, std::int32_t length) {
  const LibraryState state(kLibraryState.get());
  if (state.address() == 0) return kLibraryChunkFailed;
  if (length == 0) return write_block(stream, state);
  if (length == kLibraryChunkBytes) return read_block(stream, state);
  return kLibraryChunkFailed;
}
