/*
 * Carries out clicks on the mode-7 panels by reading and writing guest records. Routines that need
 * a particular element look it up by view and element number through the screen pointer, so the
 * panels must have been built before. Firing, hailing and sound go out as calls to other game
 * functions, while gauge values, the volley spread and the leave request are stored here. Some
 * routines raise the redraw request; the spread button draws its text at once.
 */
#include "game/space/screen7/mode7_panel_controls.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/space/screen7/mode7_screen_access.h"

namespace {

// Data of the game's executable.
constexpr std::uint32_t kControlSpreadFormat = 0x4F94D3;
constexpr std::uint32_t kSubscreenServedFormat = 0x4F94EE;
constexpr std::uint32_t kHailFormat = 0x4F9511;

constexpr std::uint32_t kBeamButton = 16;
constexpr std::uint32_t kProjectileButton = 17;

constexpr std::uint32_t kGaugeView = 0;
constexpr std::uint32_t kFirstPowerGauge = 31, kLastPowerGauge = 36;
constexpr std::int32_t kFullPowerGauge = 100;

constexpr std::uint32_t kSpreadView = 1;
constexpr std::uint32_t kSpreadText = 30;
constexpr std::uint32_t kFirstSpreadButton = 33, kLastSpreadButton = 42;
constexpr std::int32_t kSpreadStepDegrees = 5;
constexpr std::int32_t kAngleUnitsPerDegree = 46;
constexpr std::int32_t kNoSpreadEffect = 36, kWidestSpreadEffect = 35;
constexpr std::int32_t kWidestSpread = 45;

constexpr std::uint32_t kSystemsView = 3;
constexpr std::uint32_t kFirstProfileSelector = 35;
constexpr std::int32_t kProfileSelectorButtons = 5;

constexpr std::int32_t kCountdownTicks = 5820;
constexpr std::int32_t kCountdownSoundDelay = 582;
constexpr std::int32_t kCountdownArmedEffect = 85, kCountdownCancelledEffect = 86;

constexpr std::uint32_t kWorldObjectEventScripts = 216;
constexpr std::int8_t kLockedClickNoRequest = -1;
constexpr std::int8_t kServedRequest = 7;
constexpr std::int32_t kRefusedEffect = 91;

void play_control_effect(std::int32_t effect) { game_call<GameFn::sound_play_effect>(effect, 0); }

// Writes just the second value of elements 31 to 36; the first keeps what it had, for instance the
// reading that a gauge binding stored.
void set_power_gauges(std::int32_t value) {
  for (std::uint32_t e = kFirstPowerGauge; e <= kLastPowerGauge; ++e)
    GaugeItem(mode7_item(kGaugeView, e)).second_value().set(value);
  SpaceFrameState::redraw_request.set(1);
}

// Runs both routines of an element on the same item, the click routine first; a zero address is
// skipped. The last routine's address is read after the first call, so a change made by that call
// counts.
void press(const PanelElement& element) {
  const std::uint32_t item = element.item().get();
  if (element.click_routine().get() != 0) game_call_address(element.click_routine().get(), item);
  if (element.last_click_routine().get() != 0)
    game_call_address(element.last_click_routine().get(), item);
}

// What the locked panel's button does with a ship selected: true when
// something was served.
bool serve_locked_panel_click(const ShipRecord& ship) {
  const std::int8_t request = kScriptRequestCode.get();
  if (request == 7 || request == 8 || request == 14) {
    // Codes 7, 8 and 14 all become 7 before the sub-screen runs, so the field no longer tells them
    // apart by then.
    kScriptRequestCode.set(kServedRequest);
    game_call<GameFn::debug_printf>(kSubscreenServedFormat);
    // The low byte alone decides: a result of 0x100 would count as false.
    return (game_call<GameFn::space_run_subscreen_request>() & 0xFF) != 0;
  }
  // Of the remaining codes only -1 leads on to a hail; a code such as 0 is refused.
  if (request != kLockedClickNoRequest) return false;
  const std::uint32_t object = ship.world_object().get();
  // The object is tested before its field is read, so a ship without a world object is refused
  // without reading address 216.
  if (object == 0 || rd32(object + kWorldObjectEventScripts) == 0) return false;
  game_call<GameFn::debug_printf>(kHailFormat);
  const std::uint32_t code = game_call<GameFn::ship_condition_balance_code>(ship.address());
  return (game_call<GameFn::ship_fire_event_scripts>(ship.address(), code) & 0xFF) != 0;
}

}  // namespace

void mode7_fire_beams_button(std::uint32_t) {
  game_call<GameFn::ship_fire_beams>(mode7_player().address());
}

void mode7_fire_projectile_button(std::uint32_t) {
  game_call<GameFn::ship_fire_projectile>(mode7_player().address(), 0, 0);
}

void mode7_fire_all_button(std::uint32_t) {
  const auto view = static_cast<std::uint32_t>(SpaceFrameState::current_view.get());
  const SpacePanel panel = Mode7Screen(kMode7ScreenPointer.get()).panel(view);
  press(panel_element(panel, kBeamButton));
  press(panel_element(panel, kProjectileButton));
}

void mode7_camera_cycle_button(std::uint32_t) {
  game_call<GameFn::camera_cycle_subject>();
  SpaceFrameState::redraw_request.set(1);
}

void space_locked_panel_click(std::uint32_t) {
  const ShipRecord ship(ShipList(kShipListPointer.get()).selected().get());
  // The ship is tested first, so with one that is not in action a pending request code stays
  // untouched.
  if (!ship_in_action(ship) || !serve_locked_panel_click(ship))
    play_control_effect(kRefusedEffect);
}

void mode7_panel_reset_values(std::uint32_t) { set_power_gauges(kFullPowerGauge); }

void mode7_panel_zero_values(std::uint32_t) { set_power_gauges(0); }

void mode7_spread_button(std::uint32_t item) {
  const PanelToggleItem button(item);
  // A button that is already on skips the toggle step, but its text, spread and effect are still
  // redone below.
  if (button.on().get() == 0) {
    button.time().set(0);
    button.on().set(0);
    game_call<GameFn::panel_toggle_click>(item);
  }
  // Turns the item back into its element number; an item that is none of the ten ends at 43 and
  // leaves the spread unchanged.
  std::uint32_t e = kFirstSpreadButton;
  while (e <= kLastSpreadButton && mode7_item(kSpreadView, e) != item) ++e;
  if (e > kLastSpreadButton) return;
  const std::int32_t degrees =
      kSpreadStepDegrees * static_cast<std::int32_t>(e - kFirstSpreadButton);
  const PanelTextItem text(mode7_item(kSpreadView, kSpreadText));
  const PanelItemRect rect = text.rect();
  game_call<GameFn::fill_screen_rect>(rect.left().get(), rect.top().get(), rect.right().get(),
                                      rect.bottom().get(), 0u);
  game_call<GameFn::sprintf>(text.text().get(), kControlSpreadFormat, degrees);
  // Element 35 gives 5 * 2 = 10 degrees and a spread of 10 * 46 = 460; element 42 gives 45 degrees
  // and 2070.
  kVolleySpread.set(degrees * kAngleUnitsPerDegree);
  game_call<GameFn::panel_draw_text_element>(text.address());
  if (degrees == 0) play_control_effect(kNoSpreadEffect);
  if (degrees == kWidestSpread) play_control_effect(kWidestSpreadEffect);
}

void mode7_countdown_button(std::uint32_t item) {
  const PanelToggleItem button(item);
  button.time().set(0);
  game_call<GameFn::sound_stop_effect>(kCountdownCancelledEffect);
  // The request is both flag and time: 0 means no countdown, otherwise it holds the clock value at
  // its end. Armed at clock 1000, it becomes 6820.
  if (kSpaceLeaveRequest.get() != 0) {
    kSpaceLeaveRequest.set(0);
    button.on().set(1);
    SpaceFrameState::redraw_request.set(1);
    game_call<GameFn::sound_schedule_effect>(kCountdownCancelledEffect, kCountdownSoundDelay, 1);
  } else {
    kSpaceLeaveRequest.set(static_cast<std::int32_t>(game_clock()) + kCountdownTicks);
    button.on().set(0);
    game_call<GameFn::sound_schedule_effect>(kCountdownArmedEffect, kCountdownSoundDelay, 1);
  }
  // Comes last so that the toggle starts from the flag set above, which follows the leave request
  // and not what the button showed before.
  game_call<GameFn::panel_toggle_click>(item);
}

void mode7_profile_button(std::uint32_t) {
  for (std::int32_t h = 0; h < kProfileSelectorButtons; ++h) {
    // The first byte of a selector's item is its mark. The lowest marked selector wins, so a mark
    // on element 37 selects profile 2; with no mark nothing happens.
    if (rd8(mode7_item(kSystemsView, kFirstProfileSelector + static_cast<std::uint32_t>(h))) != 0) {
      game_call<GameFn::ship_select_system_profile_click>(h);
      return;
    }
  }
}
