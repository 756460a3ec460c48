/*
 * Switches computer control for the two space screens and shows the state on a toggle item. Each
 * toggle flips a byte in its screen's record, plays and queues an effect when the byte is now on,
 * acts on the change and then calls its refresh routine. The refresh reads the byte again, so it
 * has to come after the flip. Mode 7 acts on the player's ship and its AI, while mode 9 only runs
 * the click routine of the current system profile.
 */
#include "game/space/screen9/computer_control_toggles.h"

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/display_view.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The bitmaps of each screen's toggle icon, on and off.
constexpr std::uint32_t kMode7OnIcon = 14;
constexpr std::uint32_t kMode7OffIcon = 15;
constexpr std::uint32_t kMode9OnIcon = 11;
constexpr std::uint32_t kMode9OffIcon = 12;

// The effects a switch to computer control plays, then queues.
constexpr std::int32_t kMode7PlayedEffect = 5;
constexpr std::int32_t kMode7QueuedEffect = 7;
constexpr std::int32_t kMode9PlayedEffect = 6;
constexpr std::int32_t kMode9QueuedEffect = 9;

// Ships marked by this bit of flag byte 3 do not count as company.
constexpr std::uint8_t kNotCompanyBit = 0x08;
constexpr std::uint32_t kFlagByte = 3;
// The system profile of a ship under computer control in company.
constexpr std::int32_t kCompanyProfile = 4;
// Mode-7 panel 1: the elements whose items' values are filled up.
constexpr std::uint32_t kValuesPanel = 1;
constexpr std::uint32_t kFilledElements[] = {43, 44};
// Byte offset in the element's item at which the value is written.
constexpr std::uint32_t kFilledValue = 4;
constexpr std::int32_t kFullValue = 100;
constexpr std::uint32_t kFlightControls = 3;

// The icons in the order that shows the state, drawn while the screen shows.
void show_control_state(std::uint32_t item, bool on, std::uint32_t on_icon, std::uint32_t off_icon,
                 std::uint32_t (*icon)(std::uint32_t), std::int32_t screen) {
  const PanelPushButton toggle(item);
  // The two icons trade places with the state. On mode 7, on gives released 14 and pressed 15, and
  // off gives released 15 and pressed 14.
  toggle.released_icon().set(icon(on ? on_icon : off_icon));
  toggle.pressed_icon().set(icon(on ? off_icon : on_icon));
  // The icons are stored even while another screen shows, so the item is up to date when its panel
  // is drawn next.
  if (kCurrentSpaceScreen.get() == screen) game_call<GameFn::panel_draw_bitmap_pair2>(item);
}

// Reads the bundle, screen and table pointers anew on each call, so the mode-9 bitmaps have to be
// loaded before an icon is asked for.
std::uint32_t mode9_icon(std::uint32_t index) {
  return bundle_table_bitmap(kMode9BitmapBundle.get(),
                             Mode9Screen(kMode9ScreenPointer.get()).bitmap_table().get(), index);
}

// Flips a screen's control byte: true when it is now on.
bool flip(const GuestField<std::uint8_t>& control) {
  // Any nonzero byte counts as on: 0 becomes 1, while 1 and 5 both become 0.
  control.set(control.get() == 0 ? 1 : 0);
  return control.get() != 0;
}

// Another ship than the player's that is not marked as no company.
bool player_has_company(const ShipList& ships) {
  // Slot 0 is left out as the player's own, empty slots are skipped, and the first ship without
  // the mark settles the answer.
  for (std::uint32_t index = 1; index < ships.ships_to_walk(); ++index) {
    const std::uint32_t ship = ships.ship(index).get();
    if (ship != 0 && (ShipRecord(ship).flag_byte(kFlagByte).get() & kNotCompanyBit) == 0)
      return true;
  }
  return false;
}

void join_company(const Mode7Screen& screen, const ShipRecord& player) {
  game_call<GameFn::ship_apply_group7_state>();
  kCategory12On.set(0);
  game_call<GameFn::mode7_toggle_groups_1_2_entry>();
  game_call<GameFn::mode7_panel_reset_values>();
  // Filled after `mode7_panel_reset_values`, so that the reset cannot undo the 100. The write goes
  // through each element's item pointer, so the panel has to be built by now.
  for (const std::uint32_t element : kFilledElements)
    wr32(panel_element(screen.panel(kValuesPanel), element).item().get() + kFilledValue,
         static_cast<std::uint32_t>(kFullValue));
  if (AiInterpreterState::player_handed_over.get() != 0)
    game_call<GameFn::ai_start_pending_program>(player.ai_program().get());
  // Profile 4 is selected only when another one is current, so it is not selected twice.
  if (kCurrentSystemProfile.get() != kCompanyProfile)
    game_call<GameFn::ship_select_system_profile>(kCompanyProfile);
}

// Besides the AI flag, this clears the camera point and the three flight controls. Without that
// the values last stored there would stay in the ship's record after control is given back.
void stop_player_ai(const ShipRecord& player) {
  player.ai_on().set(0);
  player.has_camera_point().set(0);
  for (std::uint32_t axis = 0; axis < kFlightControls; ++axis) {
    player.camera_point().component(axis).set(0.0F);
    player.flight_control(axis).set(0.0F);
  }
}

}  // namespace

void mode7_refresh_control_toggle(std::uint32_t item) {
  const bool on = Mode7Screen(kMode7ScreenPointer.get()).computer_control().get() != 0;
  show_control_state(item, on, kMode7OnIcon, kMode7OffIcon, &mode7_picture, kMode7SpaceScreen);
}

void mode9_refresh_control_toggle(std::uint32_t item) {
  const bool on = Mode9Screen(kMode9ScreenPointer.get()).computer_control().get() != 0;
  show_control_state(item, on, kMode9OnIcon, kMode9OffIcon, &mode9_icon, kMode9SpaceScreen);
}

void mode7_toggle_computer_control(std::uint32_t item) {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  // Every check comes before the flip, so a refused toggle leaves the byte as it was. The panel's
  // elements are among them because `join_company` writes through elements 43 and 44.
  if (screen.address() == 0 || kShipListPointer.get() == 0) return;
  const ShipList ships(kShipListPointer.get());
  const ShipRecord player(ships.player().get());
  if (player.address() == 0 || screen.panel(kValuesPanel).elements().get() == 0) return;

  if (flip(screen.computer_control())) {
    game_call<GameFn::sound_play_effect>(kMode7PlayedEffect, 0u);
    game_call<GameFn::sound_queue_effect>(kMode7QueuedEffect, 0u);
    // The company steps come before the AI flag is set. A player without company gets only the
    // flag.
    if (player_has_company(ships)) join_company(screen, player);
    player.ai_on().set(1);
  } else {
    stop_player_ai(player);
  }
  if (item != 0) game_call<GameFn::mode7_refresh_control_toggle>(item);
}

void mode9_toggle_computer_control(std::uint32_t item) {
  const Mode9Screen screen(kMode9ScreenPointer.get());
  if (screen.address() == 0) return;
  if (flip(screen.computer_control())) {
    game_call<GameFn::sound_play_effect>(kMode9PlayedEffect, 0u);
    game_call<GameFn::sound_queue_effect>(kMode9QueuedEffect, 0u);
    // The profile number handed over is the one already current, so the choice stays the same.
    // Switching off has no matching step: only the byte and the icons change.
    game_call<GameFn::ship_select_system_profile_click>(kCurrentSystemProfile.get());
  }
  if (item != 0) game_call<GameFn::mode9_refresh_control_toggle>(item);
}
