#include "game/space/command/space_command_handler.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/command/command_actions.h"
#include "game/space/command/debug_key_window.h"
#include "game/space/scene/display_view.h"
#include "runtime/machine/x87_convert.h"

namespace {

// f32 of the game's data: clock units over which a held key reaches its full
// step, and over which a released turn command decays to 0.
constexpr std::uint32_t kThrottleHoldDivisor = 0x4FC2E7;
constexpr std::uint32_t kTurnHoldDivisors[] = {0x4FC2F3, 0x4FC2F7, 0x4FC2FB};
constexpr std::uint32_t kTurnReleaseDivisors[] = {0x4FC3B0, 0x4FC3B4, 0x4FC3B8};
// f64 of the game's data: a hold factor not above its floor is the first
// step's factor.
constexpr std::uint32_t kThrottleHoldFloor = 0x4FC2EB;
constexpr std::uint32_t kTurnHoldFloor = 0x4FC2FF;
// f64 of the game's data: commands at or beyond these are put to the ends of
// their range.
constexpr std::uint32_t kLowClamp = 0x4FC3BC;
constexpr std::uint32_t kHighClamp = 0x4FC3C4;

constexpr float kFirstStepFactor = 0.01F;
constexpr float kFullStepFactor = 1.0F;
constexpr float kCommandLow = -100.0F;
constexpr float kCommandHigh = 100.0F;

// The computer-control toggle of the mode-7 screen: the view that shows it,
// its on and off pictures, and the effect of a switch to manual control.
constexpr std::int32_t kControlToggleView = 3;
constexpr std::uint32_t kOnPicture = 14;
constexpr std::uint32_t kOffPicture = 15;
constexpr std::int32_t kManualControlEffect = 11;
constexpr std::uint32_t kDisplaySlotsOfAiControl = 0;

std::uint32_t axis_index(TurnAxis axis) { return static_cast<std::uint32_t>(axis); }

// The clock units since `since`, a wrapping signed 32-bit difference, over
// the f32 divisor.
float clock_fraction(std::int32_t since, std::uint32_t divisor) {
  const auto elapsed = static_cast<std::int32_t>(game_clock() - static_cast<std::uint32_t>(since));
  return static_cast<float>(static_cast<long double>(elapsed) / rdf32(divisor));
}

float hold_factor(std::int32_t since, std::uint32_t divisor, std::uint32_t floor) {
  const float factor = clock_fraction(since, divisor);
  if (!(factor > rdf64(floor))) return kFirstStepFactor;
  return factor > kFullStepFactor ? kFullStepFactor : factor;
}

float throttle_factor(const ShipControls &controls, std::uint32_t key) {
  if (key != 0 && (key != controls.last_key().get() || controls.throttle_key_time().get() == 0))
    return kFirstStepFactor;
  return hold_factor(controls.throttle_key_time().get(), kThrottleHoldDivisor, kThrottleHoldFloor);
}

float turn_factor(const ShipControls &controls, TurnAxis axis) {
  const std::int32_t key_time = controls.key_time(axis).get();
  if (key_time == 0) return kFirstStepFactor;
  return hold_factor(key_time, kTurnHoldDivisors[axis_index(axis)], kTurnHoldFloor);
}

// A held axis restarts its key time; a released one decays toward 0 over its
// release divisor from the first pass without its keys.
void release_turn(CommandPass &pass, TurnAxis axis) {
  const GuestField<std::int32_t> release_time = turn_release_time(axis);
  const GuestField<std::int32_t> key_time = pass.controls.key_time(axis);
  if (pass.held(axis)) {
    release_time.set(0);
    pass.steered = true;
    key_time.set(static_cast<std::int32_t>(game_clock()));
    return;
  }
  if (release_time.get() == 0) release_time.set(static_cast<std::int32_t>(game_clock()));
  const float fraction = clock_fraction(release_time.get(), kTurnReleaseDivisors[axis_index(axis)]);
  const GuestField<float> command = pass.controls.turn(axis);
  if (fraction < 1.0F) {
    command.set(
        x87_float_difference(command.get(), static_cast<long double>(command.get()) * fraction));
  } else {
    command.set(0.0F);
    release_time.set(0);
  }
  key_time.set(0);
}

// Manual steering while the player's ship flies under computer control.
void leave_computer_control() {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  const ShipRecord player(ShipList(kShipListPointer.get()).player().get());
  const std::uint32_t toggle = screen.toggle_item().get();
  game_call<GameFn::player_ai_control_set>(kDisplaySlotsOfAiControl);
  if (screen.computer_control().get() != 0) game_call<GameFn::mode7_toggle_computer_control>(0u);
  if (SpaceFrameState::current_view.get() == kControlToggleView &&
      kCurrentSpaceScreen.get() == kMode7SpaceScreen) {
    game_call<GameFn::mode7_refresh_control_toggle>(toggle);
  } else {
    const PanelPushButton button(toggle);
    button.released_icon().set(mode7_picture(kOffPicture));
    button.pressed_icon().set(mode7_picture(kOnPicture));
  }
  if (player.ai_on().get() == 0)
    game_call<GameFn::sound_play_effect>(kManualControlEffect, std::uint8_t{0});
}

void clamp(const GuestField<float> &command) {
  const long double value = command.get();
  if (value <= rdf64(kLowClamp)) command.set(kCommandLow);
  if (command.get() >= rdf64(kHighClamp)) command.set(kCommandHigh);
}

}  // namespace

void space_handle_command(std::uint32_t controls_address) {
  CommandPass pass{ShipControls(controls_address)};
  pass.key_record = game_call<GameFn::key_poll_record>();
  std::uint32_t key = game_call<GameFn::key_event_next>(pass.key_record);
  pass.throttle_factor = throttle_factor(pass.controls, key);
  for (const TurnAxis axis : kTurnAxes) pass.factor(axis) = turn_factor(pass.controls, axis);

  while (key != 0) {
    const auto index = static_cast<std::int32_t>(game_call<GameFn::space_key_to_command>(key));
    if (index >= 0 && index < static_cast<std::int32_t>(kCommandKeyCount)) {
      if (!run_command_action(index, pass)) return;
    } else if (index == -1) {
      run_fixed_key(key);
    }
    debug_key_window_step(key);
    key = game_call<GameFn::key_event_next>(pass.key_record);
  }

  for (const TurnAxis axis : kTurnAxes) release_turn(pass, axis);
  const ShipRecord player(ShipList(kShipListPointer.get()).player().get());
  if (pass.steered && player.ai_on().get() != 0) leave_computer_control();
  for (const TurnAxis axis : kTurnAxes) clamp(pass.controls.turn(axis));
  clamp(pass.controls.throttle());
  pass.controls.last_key().set(key);
}

std::uint32_t ship_controls_reset(std::uint32_t controls_address) {
  const ShipControls controls(controls_address);
  for (const TurnAxis axis : kTurnAxes) controls.turn(axis).set(0.0F);
  controls.throttle().set(0.0F);
  controls.reset_word().set(0);
  controls.throttle_key_time().set(static_cast<std::int32_t>(game_clock()));
  return controls_address;
}
