/*
 * Puts the space command handler on a bench with known constants, key bindings and key presses.
 * SetUp adds the player's ship, writes the action table and the steps into guest memory and fakes
 * the two key services. run_pass then fills the queue those fakes drain, calls the handler once
 * and checks that it took the keys. The base set-up comes first, and the ship must exist before
 * controls_ can point into its record.
 */
#include "tests/game/space/command/command_test.h"

#include <array>
#include <string_view>

#include "game/binding/game_function.h"
#include "game/debug/code_word_matcher.h"
#include "game/debug/key_polling.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The action of each command index, as the game's jump table holds them.
constexpr std::array<std::uint32_t, kCommands> kDefaultActions = {
    0x48CB5C, 0x48CB89, 0x48CBE1, 0x48CBB6, 0x48CB02, 0x48CB2F, 0x48CC0C, 0x48CC43,
    0x48CC7A, 0x48CCCF, 0x48CD4D, 0x48CDD0, 0x48CE43, 0x48CEB6, 0x48CF2E, 0x48CF38,
};
constexpr std::uint32_t kActionTable = 0x48CF5C;

constexpr std::string_view kCodeWord = "warp";

}  // namespace

void CommandTest::SetUp() {
  SpaceTest::SetUp();
  player_ = add_ship({.kind = kPlayerShipKind});
  controls_ = ShipControls(player_.address() + ShipControls::kShipOffset);

  for (std::uint32_t i = 0; i < kCommands; ++i) {
    wr32(kActionTable + 4 * i, kDefaultActions[i]);
    command_key(i).set(key_of(static_cast<Command>(i)));
  }
  // The eight steps are different powers of two, from 1 to 128, so a changed value tells which
  // step was applied.
  wrf64(0x4FC307, kBankDownStep);
  wrf64(0x4FC30F, kBankUpStep);
  wrf64(0x4FC317, kPitchDownStep);
  wrf64(0x4FC31F, kPitchUpStep);
  wrf64(0x4FC327, kHeadingUpStep);
  wrf64(0x4FC32F, kHeadingDownStep);
  wrf64(0x4FC337, kThrottleUpStep);
  wrf64(0x4FC33F, kThrottleDownStep);
  wrf32(0x4FC2E7, kThrottleHoldDivisor);
  wrf32(0x4FC2F3, kPitchHoldDivisor);
  wrf32(0x4FC2F7, kHeadingHoldDivisor);
  wrf32(0x4FC2FB, kBankHoldDivisor);
  wrf64(0x4FC2EB, 0.01);
  wrf64(0x4FC2FF, 0.01);
  wrf32(0x4FC3B0, kPitchReleaseDivisor);
  wrf32(0x4FC3B4, kHeadingReleaseDivisor);
  wrf32(0x4FC3B8, kBankReleaseDivisor);
  wrf64(0x4FC3BC, kLowClamp);
  wrf64(0x4FC3C4, kHighClamp);
  wrf32(0x4FC347, kOrbitForwardStep);
  wrf32(0x4FC34B, kOrbitBackStep);

  fake_key_events();
  set_game_clock(1000);
}

void CommandTest::fake_key_events() {
  fake_neighbour(GameFn::key_poll_record, [](const RecordedCall&) { return kKeyEvent.address(); });
  fake_neighbour(GameFn::key_event_next, [this](const RecordedCall&) {
    // Zero stands for "no key waiting", so a script must not hold a zero as a key.
    if (keys_.empty()) return 0u;
    const std::uint32_t key = keys_.front();
    keys_.pop_front();
    return key;
  });
}

void CommandTest::run_pass(const std::vector<std::uint32_t>& keys, std::uint32_t shift_flags) {
  // Replaces what a failed earlier pass may have left, so keys don't leak between passes.
  keys_.assign(keys.begin(), keys.end());
  kKeyEvent.shift_flags().set(shift_flags);
  game_call<GameFn::space_handle_command>(controls_.address());
  EXPECT_TRUE(keys_.empty()) << "the handler left keys in the queue";
}

void CommandTest::arm_debug_window() {
  // The word has to be in guest memory before its first letter is fed to the matcher.
  poke_text(kCurrentCodeWord, kCodeWord);
  for (const char c : kCodeWord)
    game_call<GameFn::key_code_word_feed>(static_cast<std::uint32_t>(c));
}
