/*
 * Carries one visit to the space screen from set-up to tear-down and hands back the next game
 * mode. State kept between visits is put into the new scene in a fixed order: computer control,
 * panel lock, ship selection, camera, panel toggles and target. Only then does the frame loop run.
 * What stands afterwards in the screen flags and the next-mode value decides whether the scene is
 * torn down or left standing for mode 9.
 */
#include "game/space/screen7/mode7_runner.h"

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// Computer-control option values.
constexpr std::int32_t kControlOnBothScreens = 0;
constexpr std::int32_t kControlOnMode9Only = 1;
constexpr std::int32_t kControlOnNeither = 2;

// Under computer control the weapons view's two launcher gauges take the
// full volley size.
constexpr std::uint32_t kWeaponsView = 1;
constexpr std::uint32_t kLauncherGaugeElements[] = {43, 44};
constexpr std::int32_t kFullLauncherGauge = 100;
constexpr std::int32_t kComputerControlProfile = 4;

constexpr std::int32_t kForcedShotKind = 0;

// Carries a changed computer-control option into the screen's byte; an
// unchanged option leaves the byte as the player set it.
void follow_control_option(const Mode7Screen& screen) {
  // Only a difference from the last option seen has an effect. Going from 0 to 1 clears the byte
  // once; on the next visit with 1 still set, a change the player made is kept. A value outside 0
  // to 2 leaves the byte alone but is still remembered.
  const std::int32_t option = kComputerControlOption.get();
  if (option == kMode7LastOption.get()) return;
  if (option == kControlOnBothScreens)
    screen.computer_control().set(1);
  else if (option == kControlOnMode9Only || option == kControlOnNeither)
    screen.computer_control().set(0);
  kMode7LastOption.set(option);
}

void refresh_control_toggle(const Mode7Screen& screen) {
  // The address has to be tested first, since the second test already reads the record. While the
  // screen is not set up there is no toggle item to refresh.
  if (screen.address() != 0 && screen.not_set_up().get() == 0)
    game_call<GameFn::mode7_refresh_control_toggle>(screen.toggle_item().get());
}

// Another ship than the player's takes part: one after the first that is no
// bystander.
bool scene_has_opponents() {
  const std::uint32_t address = kShipListPointer.get();
  if (address == 0) return false;
  const ShipList ships(address);
  const std::uint32_t count = ships.count().get();
  if (count < 2) return false;
  // Bounded by the count and by the slots of the list, so a larger count cannot lead past the last
  // slot. With two ships only slot 1 is looked at.
  for (std::uint32_t i = 1; i < count && i < ShipList::kShipSlots; ++i)
    if ((ShipRecord(ships.ship(i).get()).flags().get() & kShipBystander) == 0) return true;
  return false;
}

void hand_ship_to_computer(const Mode7Screen& screen) {
  game_call<GameFn::ship_apply_group7_state>();
  // The entry routine called next flips this flag, so clearing it first makes the result "on"
  // whatever it was before. The toggle may still refuse and set it back to 0.
  kCategory12On.set(0);
  game_call<GameFn::mode7_toggle_groups_1_2_entry>();
  game_call<GameFn::mode7_panel_reset_values>();
  const SpacePanel weapons = screen.panel(kWeaponsView);
  // Written after the reset call, so 100 stands in both gauges whatever that call left there.
  for (const std::uint32_t element : kLauncherGaugeElements)
    GaugeItem(panel_element(weapons, element).item().get()).second_value().set(kFullLauncherGauge);
  if (kCurrentSystemProfile.get() != kComputerControlProfile)
    game_call<GameFn::ship_select_system_profile>(kComputerControlProfile);
}

void select_last_ship() {
  const std::uint32_t address = kShipListPointer.get();
  if (address == 0) return;
  const std::uint32_t count = ShipList(address).count().get();
  // The last index is one below the count: with 3 ships, 2 is passed. With one ship or none the
  // selection stays as it is.
  if (count > 1) game_call<GameFn::ship_select>(count - 1);
}

// Gives 0 both when there is no ship list and when the list names no player.
std::uint32_t mode7_player_ship() {
  const std::uint32_t address = kShipListPointer.get();
  return address != 0 ? ShipList(address).player().get() : 0;
}

void target_for_player() {
  const std::uint32_t player = mode7_player_ship();
  game_call<GameFn::ship_find_target>(player);
  if (player == 0) return;
  // Read only after the search call, so a target which that call stores is the one that becomes
  // the selected ship. Without a target the earlier selection stays.
  const std::uint32_t target = ShipRecord(player).target().get();
  if (target != 0) ShipList(kShipListPointer.get()).selected().set(target);
}

}  // namespace

std::int32_t run_space_mode7() {
  game_call<GameFn::space_setup>();
  const Mode7Screen screen(kMode7ScreenPointer.get());
  // The control byte has to be settled before the toggle is refreshed and before the hand-over
  // test reads it.
  follow_control_option(screen);
  refresh_control_toggle(screen);
  if (screen.computer_control().get() != 0 && scene_has_opponents())
    hand_ship_to_computer(screen);

  game_call<GameFn::camera_clear_forced_shot>();
  // Mode 7 is the answer unless another mode is written during the loop. Clearing the leave byte
  // keeps a request from an earlier visit out of this one.
  kSpaceNextMode.set(kMode7SpaceScreen);
  SpaceFrameState::leave.set(0);
  if (kSpacePanelsLocked.get() != 0)
    game_call<GameFn::space_lock_panels>();
  else
    game_call<GameFn::space_unlock_panels>();
  select_last_ship();
  game_call<GameFn::space_post_ship_texts>();
  game_call<GameFn::camera_follow_selected_ship>();
  game_call<GameFn::camera_force_shot>(mode7_player_ship(), kForcedShotKind);
  refresh_control_toggle(screen);
  // The kept flags go through the same functions that the panel buttons use, so a flag that is on
  // restores its systems again at every entry.
  game_call<GameFn::mode7_toggle_groups_1_2>(kCategory12On.get());
  game_call<GameFn::mode7_toggle_group7_systems>(kCategory7On.get());
  game_call<GameFn::ship_select_system_profile_click>(kCurrentSystemProfile.get());
  target_for_player();

  game_call<GameFn::space_frame_loop>();

  const std::uint8_t flags = kSpaceScreenFlags.get();
  if ((flags & kMode9SetUp) != 0 && (flags & kMode7FromMode9) == 0)
    game_call<GameFn::space_mode9_teardown>();
  // The flags are read afresh, so a change made by the mode-9 tear-down counts. A visit that came
  // from mode 9 but leaves for another mode falls through to the full tear-down. The early return
  // also leaves the current-screen value untouched.
  if ((kSpaceScreenFlags.get() & kMode7FromMode9) != 0 &&
      kSpaceNextMode.get() == kMode9SpaceScreen)
    return kMode9SpaceScreen;
  game_call<GameFn::space_teardown>();
  game_call<GameFn::palette_cycle_noop>();
  kCurrentSpaceScreen.set(kSpaceNextMode.get());
  return kSpaceNextMode.get();
}
