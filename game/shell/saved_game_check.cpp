/*
 * Keeps one flag that a scoped object raises and then restores, and skips stream bytes by reading
 * them into a small scratch buffer in guest memory.
 */
#include "game/shell/saved_game_check.h"

#include <algorithm>

#include "game/binding/game_function.h"

namespace {

bool checking_pass = false;

// The piece of a stream that passing over it reads at once.
constexpr std::uint32_t kPassOverPieceBytes = 256;

}  // namespace

bool saved_game_checking() { return checking_pass; }

SavedGameCheckingPass::SavedGameCheckingPass() : outer_(checking_pass) { checking_pass = true; }

// Restores the earlier value instead of clearing, so a pass nested in another leaves the flag set.
SavedGameCheckingPass::~SavedGameCheckingPass() { checking_pass = outer_; }

bool pass_over_saved_bytes(std::uint32_t stream, std::uint64_t count) {
  const GuestFrame piece(kPassOverPieceBytes);
  while (count != 0) {
    // A count of 600 is read as 256, 256 and 88 bytes.
    const auto bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kPassOverPieceBytes));
    if (game_call<GameFn::fread>(piece.address(), bytes, 1u, stream) != 1) return false;
    count -= bytes;
  }
  return true;
}
