// The state's saved block as the game starts it, and the hidden bit set that
// the scripts and the reading of links change.
#include "game/binding/game_function.h"
#include "game/screens/entry_library.h"
#include "game/records/library_records.h"
#include "game/shell/malformed_resource.h"
#include "game/shell/message_end.h"
#include "game/shell/required_resource.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The initial library resource: the saved block as a new game has it.
constexpr std::uint32_t kInitialLibraryName = 0x4F627C;

void set_hidden_by_id(std::uint32_t state, std::int32_t id, std::uint8_t flag) {
  const std::int16_t index = rds16(kLibraryIdTable + 2 * static_cast<std::uint32_t>(id));
  game_call<GameFn::library_record_set_hidden>(state, static_cast<std::int32_t>(index),
                                               std::uint32_t{flag});
}

}  // namespace

std::uint32_t library_bits_load(std::uint32_t state) {
  const GuestFrame size(4);
  const std::uint32_t block =
      load_required_resource(GameFn::library_bits_load, kInitialLibraryName, size.address());
  if (rd32(size.address()) < LibraryState::kSavedBlockBytes)
    fail_malformed_resource(GameFn::library_bits_load, kInitialLibraryName,
                            block + rd32(size.address()));
  const std::int32_t count = rds32(block + LibraryState::kSavedReadCount);
  if (count < 0 || count > LibraryState::kReadListCapacity)
    fail_malformed_resource(GameFn::library_bits_load, kInitialLibraryName,
                            block + LibraryState::kSavedReadCount);
  game_call<GameFn::memcpy>(LibraryState(state).saved_block(), block,
                            LibraryState::kSavedBlockBytes);
  game_call<GameFn::release_resource>(block);
  return state;
}

void library_record_set_hidden(std::uint32_t state, std::int16_t index, std::uint8_t flag) {
  // Outside the set a bit would land in the read list or outside the state.
  if (index < 0 || index >= LibraryState::kHiddenBitCount)
    fail_with_message(GameFn::library_record_set_hidden,
                      "Library record index outside the hidden set", "%s: record index %d\n",
                      static_cast<std::uint32_t>(std::int32_t{index}));
  const std::uint32_t byte =
      LibraryState(state).hidden_bits() + static_cast<std::uint32_t>(index >> 3);
  const auto mask = static_cast<std::uint8_t>(1u << (index & 7));
  wr8(byte, flag != 0 ? static_cast<std::uint8_t>(rd8(byte) | mask)
                      : static_cast<std::uint8_t>(rd8(byte) & ~mask));
}

void library_entry_set_by_id(std::uint32_t state, std::int32_t id) {
  set_hidden_by_id(state, id, 1);
}

void library_entry_clear_by_id(std::uint32_t state, std::int32_t id) {
  set_hidden_by_id(state, id, 0);
}
