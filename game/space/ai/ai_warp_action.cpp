/*
 * Starts the warp of the player's ship on behalf of an AI program, and provides two handlers that
 * answer 0 after at most a debug line. ai_start_warp returns without a message at the first check
 * that fails, and otherwise calls one of two named entries with the ship's address.
 */
#include "game/space/ai/ai_warp_action.h"

#include "game/binding/game_function.h"
#include "game/space/ai/ai_comparisons.h"
#include "game/space/ai/ai_program_walk.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kUnsupportedActionFormat = 0x4FA397;
constexpr std::uint32_t kNothingNotedFormat = 0x4FA3CD;

}  // namespace

void ai_start_warp(std::uint32_t operand) {
  const ShipRecord ship = ai_running_ship();
  if (ship.removed().get() != 0) return;
  if ((ship.flags().get() & kShipDestroyed) != 0) return;
  if (kSpaceLeaveRequest.get() != 0) return;
  if (ship.kind().get() != kPlayerShipKind) return;
  // No operand is rejected: 0, 1 or 7 all lead to the first routine.
  if (ai_operand_word(operand) == kAiSecondWarpRoutine) {
    game_call_named_entry<GameFn::N_dbg_warp2>(ship.address());
  } else {
    game_call_named_entry<GameFn::N_dbg_warp>(ship.address());
  }
}

std::uint32_t ai_unsupported(std::uint32_t) {
  game_call<GameFn::debug_printf>(kUnsupportedActionFormat);
  return 0;
}

std::uint32_t ai_do_nothing_noted(std::uint32_t) {
  if (ai_tracing()) game_call<GameFn::debug_printf>(kNothingNotedFormat);
  return 0;
}
