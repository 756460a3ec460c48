/*
 * Carries out what the player's keys ask for in space flight. A bound command arrives as an index
 * and is chosen through the game's own jump table; steering commands change the ship's control
 * block and leave marks in the pass, while firing, zoom and layout commands go through cooldowns
 * kept in guest globals. A key without a command is compared with a short list of codes instead.
 * The factors in the pass must be computed first, since the steering steps are multiplied by them.
 */
#include "game/space/command/command_actions.h"

#include "game/binding/game_function.h"
#include "game/debug/key_polling.h"
#include "game/records/game_clock.h"
#include "game/space/keys/command_keys.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The game's jump table of the sixteen actions, by command index, and the
// guest code address of each action.
constexpr std::uint32_t kActionTable = 0x48CF5C;
constexpr std::uint32_t kBankDownCase = 0x48CB02;
constexpr std::uint32_t kBankUpCase = 0x48CB2F;
constexpr std::uint32_t kPitchDownCase = 0x48CB5C;
constexpr std::uint32_t kPitchUpCase = 0x48CB89;
constexpr std::uint32_t kHeadingUpCase = 0x48CBB6;
constexpr std::uint32_t kHeadingDownCase = 0x48CBE1;
constexpr std::uint32_t kThrottleUpCase = 0x48CC0C;
constexpr std::uint32_t kThrottleDownCase = 0x48CC43;
constexpr std::uint32_t kFullStopCase = 0x48CC7A;
constexpr std::uint32_t kFireBeamsCase = 0x48CCCF;
constexpr std::uint32_t kFireProjectileCase = 0x48CD4D;
constexpr std::uint32_t kZoomInCase = 0x48CDD0;
constexpr std::uint32_t kZoomOutCase = 0x48CE43;
constexpr std::uint32_t kShowViewCase = 0x48CEB6;
constexpr std::uint32_t kNextCameraSubjectCase = 0x48CF2E;
constexpr std::uint32_t kSelectShipCase = 0x48CF38;

// f64 steps of the game's data.
constexpr std::uint32_t kBankDownStep = 0x4FC307;
constexpr std::uint32_t kBankUpStep = 0x4FC30F;
constexpr std::uint32_t kPitchDownStep = 0x4FC317;
constexpr std::uint32_t kPitchUpStep = 0x4FC31F;
constexpr std::uint32_t kHeadingUpStep = 0x4FC327;
constexpr std::uint32_t kHeadingDownStep = 0x4FC32F;
constexpr std::uint32_t kThrottleUpStep = 0x4FC337;
constexpr std::uint32_t kThrottleDownStep = 0x4FC33F;
// f32 of the game's data: the orbit turn of the keys 9 and 0 per unit of
// frame time.
constexpr std::uint32_t kOrbitForwardStep = 0x4FC347;
constexpr std::uint32_t kOrbitBackStep = 0x4FC34B;

constexpr std::int32_t kFullStopEffect = 10;
// A timed command runs at most once in this many clock units; a
// next-allowed time further ahead than the resync distance came from a clock
// that was set back and is pulled back to the clock.
constexpr std::int32_t kCommandCooldown = 291;
// Fifteen cooldowns, 15 * 291. A time set by `timed` is at most 291 ahead of the clock, so a
// longer wait than this points to a changed clock.
constexpr std::int32_t kCooldownResync = 4365;
constexpr std::uint32_t kEitherShift = 0x03;

// Camera shot kinds of the digit keys.
constexpr std::int32_t kKeyCloseShot = 12;
constexpr std::int32_t kKeyOrbitShot = 14;

// Key codes of the fixed keys.
constexpr std::uint32_t kKeyDigit1 = 0x0200;
// The codes step by 0x0100 along the digit row: digit n is (n + 1) * 0x0100, so 3 is 0x0400, and 0
// follows 9 at 0x0B00.
constexpr std::uint32_t kKeyDigit3 = 0x0400;
constexpr std::uint32_t kKeyDigit9 = 0x0A00;
constexpr std::uint32_t kKeyDigit0 = 0x0B00;

struct DigitShot {
  std::uint32_t key;
  std::int32_t kind;
};
// The digits that force a shot of the player's ship.
constexpr DigitShot kPlayerShots[] = {{kKeyDigit1, kKeyCloseShot},
                                      {0x0300, 0},
                                      {0x0500, 18},
                                      {0x0600, 5},
                                      {0x0700, 7},
                                      {0x0800, 17},
                                      {0x0900, 9}};

std::uint32_t command_player_ship() { return ShipList(kShipListPointer.get()).player().get(); }

// The step is multiplied in extended precision before it is added or subtracted. With a step of
// 0.02 and a factor of 3, a command of 0.10 becomes 0.16 going up and 0.04 going down; no limit is
// applied here.
void step_command(const GuestField<float> &command, bool up, std::uint32_t step_constant,
                  float factor) {
  const long double change = static_cast<long double>(rdf64(step_constant)) * factor;
  command.set(up ? x87_float_sum(command.get(), change)
                 : x87_float_difference(command.get(), change));
}

void step_turn_command(CommandPass &pass, TurnAxis axis, bool up, std::uint32_t step_constant) {
  step_command(pass.controls.turn(axis), up, step_constant, pass.factor(axis));
  pass.held(axis) = true;
}

void throttle(CommandPass &pass, bool up, std::uint32_t step_constant) {
  step_command(pass.controls.throttle(), up, step_constant, pass.throttle_factor);
  // Cancels an earlier full stop; left at 1, the flight model would go on running the throttle
  // down against the new command.
  pass.controls.throttle_release().set(0);
  pass.steered = true;
}

// Leaves the throttle value itself alone: the release word has the flight model run it down. Turns
// made earlier in the same pass are wiped, both value and mark, but a turn command that runs after
// this one still counts.
void full_stop(CommandPass &pass) {
  game_call<GameFn::sound_play_effect>(kFullStopEffect, std::uint8_t{0});
  pass.steered = true;
  pass.controls.throttle_release().set(1);
  for (const TurnAxis axis : kTurnAxes) {
    pass.held(axis) = false;
    pass.controls.turn(axis).set(0.0F);
  }
}

// After a run at clock 1000 the command is next allowed around 1291, and a press at 1200 does
// nothing. With a stored time of 5000 and a clock set back to 100, the wait of 4900 exceeds 4365,
// so the time becomes 100; the action does not run in that call, but a later press can run it.
template <typename Action>
void timed(const GuestField<std::int32_t> &next_allowed, Action action) {
  if (game_clock_passed(next_allowed.get())) {
    action();
    // Counted from the clock after the action, so a slow action does not use up its own cooldown.
    next_allowed.set(game_clock_after(kCommandCooldown));
  } else if (game_clock_until(next_allowed.get()) > kCooldownResync) {
    next_allowed.set(static_cast<std::int32_t>(game_clock()));
  }
}

void select_ship(const CommandPass &pass) {
  // Either Shift key reverses the direction, as one of the two bits is enough.
  const bool shifted = (KeyEvent(pass.key_record).shift_flags().get() & kEitherShift) != 0;
  game_call<GameFn::ship_select_next>(shifted ? -1 : 1);
}

void orbit(std::uint32_t step_constant, bool back) {
  // The fraction is dropped before the sign is changed, so both directions turn by the same rule:
  // a product of 7.5 gives 7 or -7, and one below 1 gives no turn.
  const std::int32_t angle = x87_truncate<std::int32_t>(
      static_cast<long double>(rdf32(step_constant)) * SpaceFrameState::frame_time.get());
  game_call<GameFn::camera_advance_orbit_angle>(back ? wrapping_neg(angle) : angle);
  game_call<GameFn::camera_force_shot>(command_player_ship(), kKeyOrbitShot);
}

}  // namespace

// The index is not checked here. Index 0 reads the word at 0x48CF5C and index 15 the one at
// 0x48CF98, and the address found there, not the index, picks the case.
bool run_command_action(std::int32_t index, CommandPass &pass) {
  guest_switch(
      rd32(kActionTable + 4 * static_cast<std::uint32_t>(index)),
      guest_case(kBankDownCase,
                 [&] { step_turn_command(pass, TurnAxis::bank, false, kBankDownStep); }),
      guest_case(kBankUpCase, [&] { step_turn_command(pass, TurnAxis::bank, true, kBankUpStep); }),
      guest_case(kPitchDownCase,
                 [&] { step_turn_command(pass, TurnAxis::pitch, false, kPitchDownStep); }),
      guest_case(kPitchUpCase,
                 [&] { step_turn_command(pass, TurnAxis::pitch, true, kPitchUpStep); }),
      guest_case(kHeadingUpCase,
                 [&] { step_turn_command(pass, TurnAxis::heading, true, kHeadingUpStep); }),
      guest_case(kHeadingDownCase,
                 [&] { step_turn_command(pass, TurnAxis::heading, false, kHeadingDownStep); }),
      guest_case(kThrottleUpCase, [&] { throttle(pass, true, kThrottleUpStep); }),
      guest_case(kThrottleDownCase, [&] { throttle(pass, false, kThrottleDownStep); }),
      guest_case(kFullStopCase, [&] { full_stop(pass); }),
      guest_case(kFireBeamsCase,
                 [] {
                   timed(CommandCooldowns::fire_beams,
                         [] { game_call<GameFn::ship_fire_beams>(command_player_ship()); });
                 }),
      guest_case(kFireProjectileCase,
                 [] {
                   timed(CommandCooldowns::fire_projectile, [] {
                     game_call<GameFn::ship_fire_projectile>(command_player_ship(), 0, 0);
                   });
                 }),
      guest_case(
          kZoomInCase,
          [] { timed(CommandCooldowns::zoom_in, [] { game_call<GameFn::scanner_zoom_in>(); }); }),
      guest_case(
          kZoomOutCase,
          [] { timed(CommandCooldowns::zoom_out, [] { game_call<GameFn::scanner_zoom_out>(); }); }),
      // The layout switch takes the item of its panel element, which it does
      // not read.
      guest_case(kShowViewCase,
                 [] {
                   timed(CommandCooldowns::show_view,
                         [] { game_call<GameFn::mode7_toggle_scanner_layout>(0u); });
                 }),
      guest_case(kNextCameraSubjectCase, [] { game_call<GameFn::camera_cycle_subject>(); }),
      guest_case(kSelectShipCase, [&] { select_ship(pass); }));
  return !g_current_game_function->left_by_jump;
}

void run_fixed_key(std::uint32_t key) {
  if (key == kKeyEscape) {
    game_call<GameFn::space_confirm_box>();
  } else if (key == kKeyDigit3) {
    const std::uint32_t selected = ShipList(kShipListPointer.get()).selected().get();
    // 0 means that no ship is selected, and the key then does nothing.
    if (selected != 0) game_call<GameFn::camera_force_shot>(selected, kKeyCloseShot);
  } else if (key == kKeyDigit9) {
    orbit(kOrbitForwardStep, false);
  } else if (key == kKeyDigit0) {
    orbit(kOrbitBackStep, true);
  } else if (key == kKeyF1) {
    game_call<GameFn::run_ship_view>();
  } else {
    // The keys in the table are distinct, so at most one shot is forced; an unlisted key passes
    // through without effect.
    for (const DigitShot &shot : kPlayerShots)
      if (key == shot.key) game_call<GameFn::camera_force_shot>(command_player_ship(), shot.kind);
  }
}
