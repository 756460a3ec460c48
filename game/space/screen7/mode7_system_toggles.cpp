/*
 * Switches two groups of the player's ship systems from toggles on view 3: category 7, and
 * categories 1 and 2 together. The button routines flip a kept flag and pass the new value to the
 * toggle functions, which show it and, when it is on, write nominal values back into the systems
 * of the group. Switching off leaves the system values alone. The toggle functions are also called
 * with the kept flags when the screen is entered, so the flipping has to stay in the button
 * routines.
 */
#include "game/binding/game_function.h"
#include "game/space/screen7/mode7_panel_controls.h"
#include "game/space/screen7/mode7_screen_access.h"

namespace {

constexpr std::uint32_t kToggleView = 3;
// The same view as kToggleView, but signed, to be compared with the current view.
constexpr std::int32_t kToggleShownView = 3;
constexpr std::uint32_t kGroup7Toggle = 31;
constexpr std::uint32_t kGroups12Toggle = 32;

// Data of the game's executable: the message of the category-7 group.
constexpr std::uint32_t kGroup7OnMessage = 0x4F94BC;
constexpr std::int32_t kGroup7OnMessagePanel = 2;

constexpr std::int32_t kGroup7OnEffect = 24;
constexpr std::int32_t kGroup7RestoredEffect = 96;
constexpr std::int32_t kGroup7OffEffect = 97;
constexpr std::int32_t kGroups12RefusedEffect = 107;
constexpr std::int32_t kGroups12RestoredEffect = 27;

// Byte +43 bit 2: the category-7 values were restored under computer
// control. Byte +42 bit 7 and byte +43 bit 0 keep groups 1 and 2 down.
constexpr std::uint8_t kGroup7ControlRestore = 0x04;
constexpr std::uint8_t kGroups12HeldHigh = 0x80;
constexpr std::uint8_t kGroups12HeldLow = 0x01;
constexpr std::int32_t kFullSystemGauge = 100;

// The state is stored even while another view is shown; only the drawing depends on view 3 of the
// mode-7 screen being up.
void show_system_toggle(const PanelToggleItem& toggle, std::uint8_t on) {
  toggle.on().set(on);
  if (mode7_shows_view(kToggleShownView))
    game_call<GameFn::panel_draw_toggle_element>(toggle.address());
}

// The nominal value back in the working values of each usable system of
// the player's set that `in_group` takes.
template <typename InGroup>
void restore_systems(InGroup in_group, bool also_value) {
  const ShipSystemSet set(kPlayerShipSystemsPointer.get());
  for (std::int32_t i = 0; i < set.count().get(); ++i) {
    const ShipSystem system = set.system(static_cast<std::uint32_t>(i));
    // A system is taken only when its level is 0 and its category belongs to the group.
    if (system.level().get() != 0 || !in_group(system.category().get())) continue;
    const std::int32_t nominal = system.maximum().get();
    system.value2().set(nominal);
    system.condition().set(nominal);
    system.effective().set(nominal);
    if (also_value) system.value().set(nominal);
    // The gauge field holds a guest address, and 0 means that no gauge is tied to the system. A
    // system with maximum 60 gets 60 in its working values, but its gauge gets 100.
    if (system.gauge_a().get() != 0) wr32(system.gauge_a().get(), kFullSystemGauge);
  }
}

// One of the three conditions is enough. A scene with a single ship refuses the groups even when
// both flag bits are clear.
bool groups12_held(const ShipRecord& player) {
  return (player.flag_byte(2).get() & kGroups12HeldHigh) != 0 ||
         (player.flag_byte(3).get() & kGroups12HeldLow) != 0 ||
         ShipList(kShipListPointer.get()).count().get() < 2;
}

}  // namespace

void mode7_group7_button(std::uint32_t) {
  // Only 1 counts as on here, so a flag of any other value turns to 1. The routine for groups 1
  // and 2 takes every nonzero value as on.
  const std::uint8_t on = kCategory7On.get() == 1 ? 0 : 1;
  kCategory7On.set(on);
  if (on != 0) game_call<GameFn::sound_play_effect>(kGroup7OnEffect, 0);
  game_call<GameFn::mode7_toggle_group7_systems>(on);
}

void mode7_toggle_group7_systems(std::uint8_t on) {
  const PanelToggleItem toggle(mode7_item(kToggleView, kGroup7Toggle));
  if (on == 0) {
    show_system_toggle(toggle, 0);
    game_call<GameFn::sound_play_effect>(kGroup7OffEffect, 0);
    return;
  }
  show_system_toggle(toggle, 1);
  game_call_named_entry<GameFn::N_dbg_msg>(kGroup7OnMessagePanel, kGroup7OnMessage);
  const ShipRecord player = mode7_player();
  bool first_under_control = false;
  // The flag bit makes this a one-time step for the ship. The first restore under mode-9 computer
  // control also resets value(); later ones find the bit set and write only value2, condition and
  // effective.
  if ((player.flag_byte(3).get() & kGroup7ControlRestore) == 0 &&
      Mode9Screen(kMode9ScreenPointer.get()).computer_control().get() != 0) {
    first_under_control = true;
    player.flag_byte(3).set(player.flag_byte(3).get() | kGroup7ControlRestore);
  }
  restore_systems([](std::int32_t category) { return category == 7; }, first_under_control);
  game_call<GameFn::sound_queue_effect>(kGroup7RestoredEffect, 0);
}

void mode7_toggle_groups_1_2_entry(std::uint32_t) {
  const std::uint8_t on = kCategory12On.get() == 0 ? 1 : 0;
  // Must be written before the call: the toggle function clears the flag again when it refuses,
  // and a later write would undo that.
  kCategory12On.set(on);
  game_call<GameFn::mode7_toggle_groups_1_2>(on);
  SpaceFrameState::redraw_request.set(1);
}

void mode7_toggle_groups_1_2(std::uint8_t on) {
  const PanelToggleItem toggle(mode7_item(kToggleView, kGroups12Toggle));
  if (on == 0) {
    show_system_toggle(toggle, 0);
    return;
  }
  show_system_toggle(toggle, 1);
  // The toggle has already been shown as on, so a refusal has to clear the kept flag and show it
  // off again. No system is touched then.
  if (groups12_held(mode7_player())) {
    game_call<GameFn::sound_play_effect>(kGroups12RefusedEffect, 0);
    kCategory12On.set(0);
    show_system_toggle(toggle, 0);
    return;
  }
  restore_systems([](std::int32_t category) { return category == 1 || category == 2; }, false);
  game_call<GameFn::sound_queue_effect>(kGroups12RestoredEffect, 0);
  // The script belongs to the selected ship, not the player's, and is fired only after a restore
  // that was not refused. The address is tested before the record is read.
  const ShipRecord selected(ShipList(kShipListPointer.get()).selected().get());
  if (selected.address() != 0 && selected.event_script(0).get() != 0)
    game_call<GameFn::ship_fire_event_script>(selected.address(), 0);
}
