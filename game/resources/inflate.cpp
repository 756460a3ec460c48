/*
 * Decodes a member block by block: the three header bits are read here, and the body goes to the
 * decoder of its type. The blocks share the bit buffer and window position through guest globals,
 * which must be cleared before the first block.
 */
#include "game/resources/inflate.h"

#include "game/binding/game_function.h"
#include "game/resources/archive_state.h"
#include "game/resources/inflate_input.h"
#include "game/resources/inflate_state.h"
#include "game/resources/inflate_window.h"

namespace {

constexpr std::uint32_t kStoredBlock = 0;
constexpr std::uint32_t kFixedBlock = 1;
constexpr std::uint32_t kDynamicBlock = 2;

}  // namespace

std::uint32_t inflate_member() {
  wr32(kWindowPosition, 0);
  wr32(kBitBuffer, 0);
  wr32(kBitCount, 0);
  const GuestFrame last_block(4);
  do {
    const std::uint32_t result = game_call<GameFn::inflate_next_block>(last_block.address());
    if (result != kInflateOk) return result;
  } while (rd32(last_block.address()) == 0);
  flush_window(rd32(kInflateWindow), rd32(kWindowPosition));
  return kInflateOk;
}

std::uint32_t inflate_next_block(std::uint32_t last_block) {
  std::uint32_t type = 0;
  {
    InflateInput input;
    if (!input.need(1)) return kInflateBadData;
    wr32(last_block, input.bits() & 1);
    input.drop(1);
    if (!input.need(2)) return kInflateBadData;
    type = input.bits() & 3;
    input.drop(2);
    // The block decoder loads its own copies, so the bits must be back in the globals before the
    // dispatch; the scope's end does the same for the reader's counts.
    input.store_bits();
  }
  switch (type) {
    case kStoredBlock: return game_call<GameFn::copy_stored_block>();
    case kFixedBlock: return game_call<GameFn::decode_fixed_block>();
    case kDynamicBlock: return game_call<GameFn::decode_dynamic_block>();
    default: return kInflateBadCode;
  }
}
