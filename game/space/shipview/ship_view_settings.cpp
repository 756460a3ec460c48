/*
 * Draws the settings controls and turns mouse positions into changes of them. Clicks on the
 * switches and the selector are kept as screen values in ShipViewSettings, and a selector click
 * also shades the viewed ship at once. OK then copies the screen values to the live globals and to
 * every ship, Defaults writes fixed values to both, and Cancel puts back the keys and shading held
 * from entry. The description box is drawn from kShadingChoice, so that has to be set before the
 * box is redrawn.
 */
#include "game/space/shipview/ship_view_settings.h"

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/records/game_clock.h"
#include "game/space/keys/command_keys.h"
#include "game/space/shipview/ship_view_state.h"

namespace {

// The switches: x 279..371, the value-1 half from x 325 on, the divider at
// 324 between the halves.
constexpr std::int32_t kSwitchLeft = 279, kSwitchRight = 371;
constexpr std::int32_t kSwitchDivider = 324;
constexpr std::int32_t kLeftLabelX = 286, kRightLabelX = 332;
constexpr std::int32_t kLabelDown = 3;

// What a click on a switch does beside setting its screen value.
enum class SwitchFollowUp { none, points_effect, render_detail };

// A switch between two grid rows; a click counts only inside them.
// The screen draws its labels from one pair of texts as it opens and from
// another as clicks redraw it.
struct Switch {
  std::int32_t top, bottom;
  std::uint32_t opening_left, opening_right;
  std::uint32_t left_label, right_label;
  GuestField<std::uint32_t> value;
  SwitchFollowUp follow_up;
};
// The first row match wins in click_switches, so the row ranges must not overlap.
constexpr Switch kSwitches[] = {
    {130, 144, 0x4FD4DD, 0x4FD4DA, 0x4FD5D6, 0x4FD5D3, ShipViewSettings::points,
     SwitchFollowUp::points_effect},
    {172, 186, 0x4FD4E4, 0x4FD4E1, 0x4FD5DD, 0x4FD5DA, ShipViewSettings::detail,
     SwitchFollowUp::render_detail},
    {214, 228, 0x4FD4EA, 0x4FD4E7, 0x4FD5E3, 0x4FD5E0, ShipViewSettings::marker,
     SwitchFollowUp::none},
};

// Effects of the points switch: turned on, turned off.
constexpr std::int32_t kPointsOnEffect = 12, kPointsOffEffect = 13;

// The shading selector, its name line and its description box.
constexpr std::int32_t kSelectorLeft = 411, kSelectorTop = 282;
constexpr std::int32_t kSelectorRight = 537, kSelectorBottom = 310;
constexpr std::int32_t kNameLineTop = 298;
constexpr std::int32_t kNameX = 438, kNameY = 300;
constexpr std::int32_t kDescriptionLeft = 403, kDescriptionTop = 316;
constexpr std::int32_t kDescriptionRight = 541, kDescriptionBottom = 338;
constexpr std::int32_t kDescriptionX = 408, kDescriptionLineY[2] = {316, 328};
// Clicks on the selector count at most this often.
constexpr std::int32_t kSelectorHoldOff = 72;
// A hold-off time this far from the clock, either way, is out of date.
constexpr std::int32_t kStaleClickTime = 4365;

// One step of the selector. The entry's index in the table is the number kept in kShadingChoice,
// so reordering entries changes both the click order and what a stored number means.
struct ShadingChoice {
  std::uint32_t flags;
  std::uint32_t clicked_name;
  std::uint32_t description[2];
};
constexpr ShadingChoice kShadingChoices[] = {
    {0x0000, 0x4FD5E7, {0x4FD5F7, 0x4FD60A}},
    {0x3000, 0x4FD5EC, {0x4FD61D, 0x4FD630}},
    {0x3800, 0x4FD5F3, {0x4FD644, 0x4FD658}},
};
// Must equal the number of entries above: the flag search, the wrap to 0 and the description's
// range check all rely on it.
constexpr std::int32_t kShadingChoiceCount = 3;

// The bottom buttons, on one row.
constexpr std::int32_t kButtonsTop = 358, kButtonsBottom = 394;
constexpr std::int32_t kDefaultsLeft = 87, kDefaultsRight = 205;
constexpr std::int32_t kCancelLeft = 260, kCancelRight = 378;
constexpr std::int32_t kOkLeft = 436, kOkRight = 553;

// Both ends count as inside.
bool between(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

void draw_switch_text(std::int32_t x, std::int32_t y, std::uint32_t text, std::uint32_t colour,
                      std::uint32_t shadow) {
  // The colours are set apart from the text, so they have to be set before each draw. The switch
  // and selector callers pass the fill behind the text as the shadow, so the shadow merges into
  // it.
  game_call<GameFn::set_text_colours>(colour, shadow);
  game_call<GameFn::draw_text_alt_entry>(x, y, text);
}

// The click's value (the half it lands on) goes to the switch's screen value.
void click_switch(const Switch& control, std::uint32_t set) {
  control.value.set(set);
  game_call<GameFn::ship_view_play_ui_sound>(kUiControlSound);
  if (control.follow_up == SwitchFollowUp::render_detail) game_call<GameFn::set_render_detail>(set);
  game_call<GameFn::ship_view_draw_switch>(control.top, control.bottom, set, control.left_label,
                                           control.right_label);
  if (control.follow_up == SwitchFollowUp::points_effect)
    game_call<GameFn::sound_play_effect>(
        control.value.get() != 0 ? kPointsOnEffect : kPointsOffEffect, std::uint8_t{0});
}

void click_switches(std::int32_t x, std::int32_t y) {
  for (const Switch& control : kSwitches) {
    // The border rows are left out: the switch at 130 to 144 takes clicks on rows 131 to 143. A
    // click between two switches matches none and does nothing.
    if (!between(y, control.top + 1, control.bottom - 1)) continue;
    // The divider column belongs to the left half: x 324 gives 0, x 325 gives 1.
    click_switch(control, x > kSwitchDivider ? 1 : 0);
    return;
  }
}

void click_selector() {
  game_call<GameFn::ship_view_play_ui_sound>(kUiControlSound);
  // Pushes the next accepted click 72 clock units ahead, which ship_view_handle_settings_click
  // tests before it calls here.
  kShadingClickTime.set(game_clock_after(kSelectorHoldOff));
  const std::int32_t current = kShadingChoice.get();
  // Steps 0 to 1, 1 to 2 and 2 back to 0. A stored number outside the table also restarts at 0, so
  // the lookups below stay in range.
  const std::int32_t choice = between(current, 0, kShadingChoiceCount - 2) ? current + 1 : 0;
  kShadingChoice.set(choice);
  // Only the name line, rows 298 to 310, is cleared; the rest of the selector stays as drawn. The
  // fill must come before the text or it would cover the name.
  game_call<GameFn::fill_screen_rect>(kSelectorLeft, kNameLineTop, kSelectorRight, kSelectorBottom,
                                      kShipViewLitColour);
  draw_switch_text(kNameX, kNameY, kShadingChoices[choice].clicked_name, kShipViewLitLabelColour,
                   kShipViewLitColour);
  const std::uint32_t flags = kShadingChoices[choice].flags;
  ShipViewSettings::shading.set(flags);
  // Only the ship being shown changes here; the others keep their shading until OK or Defaults
  // sets them all.
  const ShipList ships(kShipListPointer.get());
  ship_shading(ShipRecord(ships.ship(static_cast<std::uint32_t>(kViewedShipIndex.get())).get()))
      .set(flags);
  game_call<GameFn::mark_rect_dirty>(kSelectorLeft - 1, kSelectorTop - 1, kSelectorRight + 1,
                                     kSelectorBottom + 1);
  game_call<GameFn::ship_view_draw_shading_text>();
}

// The four values share one type, so the compiler will not catch arguments passed in the wrong
// order.
void apply_live_settings(std::uint32_t detail, std::uint32_t points, std::uint32_t shading,
                         std::uint32_t marker) {
  kViewDetailLevel.set(static_cast<std::int32_t>(detail));
  // The live global has the opposite sense to the switch: points 1 stores 0, points 0 stores 1.
  kBackdropPointsOff.set(points == 0 ? 1 : 0);
  kShipShadingFlags.set(shading);
  kSelectedShipMarker.set(static_cast<std::uint8_t>(marker));
}

void press_defaults() {
  // Ships, live globals and screen values all get the same defaults, so they agree when the screen
  // closes. The keys are reset before space_keys_save runs, so the save comes after the reset.
  set_every_ship_shading(0);
  game_call<GameFn::space_keys_reset>();
  apply_live_settings(0, 1, 0, 1);
  ShipViewSettings::detail.set(0);
  ShipViewSettings::points.set(1);
  ShipViewSettings::shading.set(0);
  ShipViewSettings::marker.set(1);
  game_call<GameFn::ship_view_play_ui_sound>(kUiCloseSound);
  game_call<GameFn::space_keys_save>();
}

void press_cancel() {
  restore_keys_and_shading();
  game_call<GameFn::ship_view_play_ui_sound>(kUiCloseSound);
}

// False while two commands share a key: the screen stays open.
bool press_ok() {
  // Checked before anything is applied, so a refusal skips the live settings, the shading of all
  // ships, the closing sound and the key save.
  if (game_call<GameFn::ship_view_check_duplicate_keys>() != 0) return false;
  const std::uint32_t shading = ShipViewSettings::shading.get();
  set_every_ship_shading(shading);
  apply_live_settings(ShipViewSettings::detail.get(), ShipViewSettings::points.get(), shading,
                      ShipViewSettings::marker.get());
  game_call<GameFn::ship_view_play_ui_sound>(kUiCloseSound);
  game_call<GameFn::space_keys_save>();
  return true;
}

}  // namespace

// The index is not checked, so callers must pass 0 to 2.
std::uint32_t shading_choice_flags(std::int32_t choice) { return kShadingChoices[choice].flags; }

// Only an exact match counts: 0x3800 gives 2, while 0x1000 matches no entry and gives 0.
std::int32_t shading_choice_of(std::uint32_t flags) {
  for (std::int32_t choice = 0; choice < kShadingChoiceCount; ++choice)
    if (kShadingChoices[choice].flags == flags) return choice;
  return 0;
}

void draw_switches_as_opened() {
  for (const Switch& control : kSwitches)
    game_call<GameFn::ship_view_draw_switch>(control.top, control.bottom, control.value.get(),
                                             control.opening_left, control.opening_right);
}

void set_every_ship_shading(std::uint32_t flags) {
  const ShipList ships(kShipListPointer.get());
  for (std::uint32_t i = 0; i < ships.ships_to_walk(); ++i)
    ship_shading(ShipRecord(ships.ship(i).get())).set(flags);
}

void restore_keys_and_shading() {
  // Both copies have the same layout, so the whole table goes back in one block starting at key 0.
  // The entry copies of keys and shading must have been taken before this runs.
  game_call<GameFn::memcpy>(command_key(0).address(), kCommandKeysOnEntry, kCommandKeyTableBytes);
  set_every_ship_shading(kShadingOnEntry.get());
}

void ship_view_draw_switch(std::int32_t y1, std::int32_t y2, std::uint32_t value,
                           std::uint32_t left_label, std::uint32_t right_label) {
  // Clears the whole inside to the panel colour first, then lights one half over it. For rows 130
  // to 144 the fill covers 131 to 143 and the labels start at row 133.
  game_call<GameFn::fill_screen_rect>(kSwitchLeft, y1 + 1, kSwitchRight, y2 - 1,
                                      kShipViewPanelColour);
  const std::int32_t label_y = y1 + kLabelDown;
  if (value != 0) {
    game_call<GameFn::fill_screen_rect>(kSwitchDivider + 1, y1 + 1, kSwitchRight, y2 - 1,
                                        kShipViewLitColour);
    draw_switch_text(kLeftLabelX, label_y, left_label, kShipViewLabelColour, kShipViewPanelColour);
    draw_switch_text(kRightLabelX, label_y, right_label, kShipViewLitLabelColour,
                     kShipViewLitColour);
  } else {
    game_call<GameFn::fill_screen_rect>(kSwitchLeft, y1 + 1, kSwitchDivider - 1, y2 - 1,
                                        kShipViewLitColour);
    draw_switch_text(kRightLabelX, label_y, right_label, kShipViewLabelColour,
                     kShipViewPanelColour);
    draw_switch_text(kLeftLabelX, label_y, left_label, kShipViewLitLabelColour, kShipViewLitColour);
  }
  // Drawn last because the first fill paints over column 324. It runs the full height, border rows
  // included.
  game_call<GameFn::draw_vline>(kSwitchDivider, y1, y2, kShipViewDividerColour);
  game_call<GameFn::mark_rect_dirty>(kSwitchLeft - 1, y1, kSwitchRight + 1, y2);
}

void ship_view_draw_shading_text() {
  game_call<GameFn::set_text_colours>(kShipViewLabelColour, 0u);
  game_call<GameFn::fill_screen_rect>(kDescriptionLeft, kDescriptionTop, kDescriptionRight,
                                      kDescriptionBottom, kShipViewPanelColour);
  const std::int32_t choice = kShadingChoice.get();
  // A choice outside the table leaves the box blank instead of reading past the entries.
  if (between(choice, 0, kShadingChoiceCount - 1))
    for (std::uint32_t line = 0; line < 2; ++line)
      game_call<GameFn::draw_text_alt_entry>(kDescriptionX, kDescriptionLineY[line],
                                             kShadingChoices[choice].description[line]);
  game_call<GameFn::mark_rect_dirty>(kDescriptionLeft, kDescriptionTop, kDescriptionRight,
                                     kDescriptionBottom + 1);
}

void ship_view_handle_settings_click(std::uint32_t mouse) {
  // A hold-off set by a click lies only 72 ahead, so one more than 4365 away in either direction
  // cannot be a fresh one, for instance after the clock was set anew. It is moved to the present
  // so that it does not block the selector.
  const std::int32_t until = game_clock_until(kShadingClickTime.get());
  if (until > kStaleClickTime || until < -kStaleClickTime)
    kShadingClickTime.set(static_cast<std::int32_t>(game_clock()));
  const MouseInput record(mouse);
  const std::int32_t x = record.x().get(), y = record.y().get();
  // The switch columns, 279 to 371, and the selector columns, 411 to 537, do not overlap, so one
  // click reaches at most one of them.
  if (between(x, kSwitchLeft, kSwitchRight)) {
    click_switches(x, y);
  } else if (between(x, kSelectorLeft, kSelectorRight) &&
             between(y, kSelectorTop, kSelectorBottom) &&
             game_clock_reached(kShadingClickTime.get())) {
    click_selector();
  }
}

// The three buttons share one row range, so y is tested once and x picks the button. Clicks in the
// gaps, such as x 230, return 0, as does an OK that press_ok refuses.
std::uint8_t ship_view_handle_buttons(std::uint32_t mouse) {
  const MouseInput record(mouse);
  const std::int32_t x = record.x().get(), y = record.y().get();
  if (!between(y, kButtonsTop, kButtonsBottom)) return 0;
  if (between(x, kDefaultsLeft, kDefaultsRight)) {
    press_defaults();
    return 1;
  }
  if (between(x, kCancelLeft, kCancelRight)) {
    press_cancel();
    return 1;
  }
  if (between(x, kOkLeft, kOkRight)) return press_ok() ? 1 : 0;
  return 0;
}
