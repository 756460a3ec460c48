// The click routines of the mode-7 panels and the two system toggles, on
// panels whose elements have items of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen7/screen7_test.h"

namespace {

constexpr std::uint32_t kControlElements = 45;
// One size serves toggles, gauges, text items and slot buttons, since the tests view these blocks
// as different item types.
constexpr std::uint32_t kItemBytes = 104;

// Functions that the click routines reach, replaced by recorders so that a test reads their calls
// and arguments instead of running them. A test that needs a certain return value fakes the
// function again with that value.
const std::initializer_list<GameFn> kControlNeighbours = {
    GameFn::sound_play_effect,        GameFn::sound_queue_effect,
    GameFn::sound_schedule_effect,    GameFn::sound_stop_effect,
    GameFn::panel_toggle_click,       GameFn::panel_draw_toggle_element,
    GameFn::panel_draw_text_element,  GameFn::panel_draw_frame_element,
    GameFn::fill_screen_rect,         GameFn::rt_hook_dbg_msg,
    GameFn::ship_fire_event_script,   GameFn::ship_fire_event_scripts,
    GameFn::ship_condition_balance_code, GameFn::space_run_subscreen_request,
    GameFn::debug_printf,             GameFn::player_ai_control_set,
    GameFn::display_slots_fill,       GameFn::list_length,
    GameFn::ai_run_menu_entry,        GameFn::display_slot_mark,
    GameFn::display_slot_unmark,      GameFn::ship_select_system_profile_click,
    GameFn::ship_fire_beams,          GameFn::ship_fire_projectile,
    GameFn::camera_cycle_subject,
};

// Gives the panel elements separate items, so the item address recorded as a call's first argument
// tells which element was drawn or clicked. View 3 is the current one unless a test changes it,
// and the clock stands at 2000.
class Mode7PanelControls : public Screen7Test {
 protected:
  void SetUp() override {
    Screen7Test::SetUp();
    give_mode7_panels(kControlElements);
    for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view)
      for (std::uint32_t e = 0; e < kControlElements; ++e)
        element(view, e).item().set(allocate(kItemBytes));
    fake_all(kControlNeighbours);
    player_ = add_ship({.kind = kPlayerShipKind});
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    SpaceFrameState::current_view.set(3);
    set_game_clock(2000);
  }

  static PanelElement element(std::uint32_t view, std::uint32_t index) {
    return panel_element(mode7_screen().panel(view), index);
  }
  static std::uint32_t item(std::uint32_t view, std::uint32_t index) {
    return element(view, index).item().get();
  }

  // The values come in call order, so comparing them with a list checks the number of calls and
  // their sequence at once.
  std::vector<std::uint32_t> first_arguments(GameFn function) const {
    std::vector<std::uint32_t> values;
    for (const NeighbourCall& call : calls_of(function)) values.push_back(call.arguments[0]);
    return values;
  }

  // A usable system of the player's set with working values below nominal.
  static ShipSystem worn_system(std::uint32_t index, std::int32_t category) {
    // Calling again with the same index wears the same record down once more after a restore. A
    // restored field then reads 80 and an untouched one 5; the level is left alone.
    const ShipSystem system = player_systems().system(index);
    system.category().set(category);
    system.maximum().set(80);
    system.value().set(5);
    system.value2().set(5);
    system.condition().set(5);
    system.effective().set(5);
    return system;
  }

  ShipRecord player_{0};
};

// Elements 33 to 42 give 0 to 45 degrees, and the stored spread is 46 a degree: element 35 gives
// 10 degrees and 460. The two ends have sounds of their own, 36 at 0 and 35 at 45, and the steps
// between are silent.
TEST_F(Mode7PanelControls, TheSpreadButtonsGiveFiveDegreeSteps) {
  const std::uint32_t buffer = allocate(16);
  PanelTextItem(item(1, 30)).text().set(buffer);
  poke_text(0x4F94D3, "%d");
  for (std::uint32_t e = 33; e <= 42; ++e) {
    SCOPED_TRACE(e);
    clear_neighbour_calls();
    const std::int32_t degrees = 5 * static_cast<std::int32_t>(e - 33);
    PanelToggleItem(item(1, e)).on().set(1);
    game_call<GameFn::mode7_spread_button>(item(1, e));
    EXPECT_EQ(kVolleySpread.get(), 46 * degrees);
    EXPECT_EQ(peek_text(buffer), std::to_string(degrees));
    EXPECT_EQ(first_arguments(GameFn::panel_draw_text_element),
              std::vector<std::uint32_t>{item(1, 30)});
    const std::vector<std::uint32_t> effects = first_arguments(GameFn::sound_play_effect);
    if (degrees == 0) {
      EXPECT_EQ(effects, std::vector<std::uint32_t>{36});
    } else if (degrees == 45) {
      EXPECT_EQ(effects, std::vector<std::uint32_t>{35});
    } else {
      EXPECT_TRUE(effects.empty());
    }
    EXPECT_TRUE(calls_of(GameFn::panel_toggle_click).empty()) << "a button still on is not drawn";
  }
  // A button found off goes through panel_toggle_click, and its time of 99 is set back to 0. The
  // loop left no such call recorded, so the one seen below belongs to this press.
  PanelToggleItem(item(1, 35)).on().set(0);
  PanelToggleItem(item(1, 35)).time().set(99);
  game_call<GameFn::mode7_spread_button>(item(1, 35));
  EXPECT_EQ(PanelToggleItem(item(1, 35)).time().get(), 0);
  EXPECT_EQ(first_arguments(GameFn::panel_toggle_click), std::vector<std::uint32_t>{item(1, 35)});
}

// The flag is compared with 1 and not merely tested for nonzero, so 2 turns into 1 just as 0 does.
// Turning on plays one sound and turning off none.
TEST_F(Mode7PanelControls, OnlyACategory7FlagOfExactlyOneTurnsOff) {
  fake_neighbour(GameFn::mode7_toggle_group7_systems);
  const struct {
    std::uint8_t before, after;
    std::size_t sounds;
  } cases[] = {{0, 1, 1}, {1, 0, 0}, {2, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.before});
    clear_neighbour_calls();
    kCategory7On.set(c.before);
    game_call<GameFn::mode7_group7_button>(0u);
    EXPECT_EQ(kCategory7On.get(), c.after);
    EXPECT_EQ(calls_of(GameFn::sound_play_effect).size(), c.sounds);
    // The flag is passed as a byte, so the upper bits of the recorded word are masked off.
    EXPECT_EQ(calls_of(GameFn::mode7_toggle_group7_systems)[0].arguments[0] & 0xFF, c.after);
  }
}

// Turning the category on lifts value2, condition and effective to the maximum in the usable
// system of category 7. The value itself follows the first time under computer control but not the
// second, so the test wears the system down again between the two calls.
TEST_F(Mode7PanelControls, Category7OnRestoresItsSystemsAndUnderComputerControlOnceTheValue) {
  const ShipSystem group7 = worn_system(0, 7);
  const ShipSystem other = worn_system(1, 3);
  const ShipSystem broken = worn_system(2, 7);
  // A level of 1 makes the restore pass over this system, though its category matches.
  broken.level().set(1);
  const std::uint32_t gauge = allocate(4);
  group7.gauge_a().set(gauge);
  mode9_screen().computer_control().set(1);
  game_call<GameFn::mode7_toggle_group7_systems>(std::uint8_t{1});
  EXPECT_EQ(group7.value2().get(), 80);
  EXPECT_EQ(group7.condition().get(), 80);
  EXPECT_EQ(group7.effective().get(), 80);
  EXPECT_EQ(group7.value().get(), 80) << "the first time under computer control";
  // The gauge holds a percentage: 80 of a maximum of 80 is 100.
  EXPECT_EQ(rd32(gauge), 100u);
  EXPECT_EQ(other.value2().get(), 5);
  EXPECT_EQ(broken.value2().get(), 5);
  EXPECT_NE(player_.flag_byte(3).get() & 0x04, 0);
  EXPECT_EQ(PanelToggleItem(item(3, 31)).on().get(), 1);
  EXPECT_EQ(first_arguments(GameFn::panel_draw_toggle_element),
            std::vector<std::uint32_t>{item(3, 31)});
  EXPECT_EQ(first_arguments(GameFn::sound_queue_effect), std::vector<std::uint32_t>{96});
  EXPECT_EQ(calls_of(GameFn::rt_hook_dbg_msg)[0].arguments[0], 2u);

  worn_system(0, 7);
  game_call<GameFn::mode7_toggle_group7_systems>(std::uint8_t{1});
  EXPECT_EQ(group7.value2().get(), 80);
  EXPECT_EQ(group7.value().get(), 5) << "pressed again, the value is left alone";

  clear_neighbour_calls();
  worn_system(0, 7);
  // With view 2 shown, the toggle in view 3 must still change its stored state, but it is not
  // drawn.
  SpaceFrameState::current_view.set(2);
  game_call<GameFn::mode7_toggle_group7_systems>(std::uint8_t{0});
  EXPECT_EQ(group7.value2().get(), 5) << "off changes no system";
  EXPECT_EQ(PanelToggleItem(item(3, 31)).on().get(), 0);
  EXPECT_TRUE(calls_of(GameFn::panel_draw_toggle_element).empty()) << "view 3 is not shown";
  EXPECT_EQ(first_arguments(GameFn::sound_play_effect), std::vector<std::uint32_t>{97});
}

// From a flag of 0 the entry routine asks for on, which may be refused: with no other ship the
// flag and the toggle end at 0, sound 107 plays and the engines stay worn. Once a second ship is
// added and selected the same call goes through, restoring categories 1 and 2 but not the value of
// the engines.
TEST_F(Mode7PanelControls, Category12OnIsRefusedWithThePlayersShipAloneAndRestoresWithAnother) {
  const ShipSystem engines = worn_system(0, 1);
  const ShipSystem shields = worn_system(1, 2);
  kCategory12On.set(0);
  game_call<GameFn::mode7_toggle_groups_1_2_entry>(0u);
  EXPECT_EQ(kCategory12On.get(), 0);
  EXPECT_EQ(PanelToggleItem(item(3, 32)).on().get(), 0);
  EXPECT_EQ(first_arguments(GameFn::sound_play_effect), std::vector<std::uint32_t>{107});
  EXPECT_EQ(engines.value2().get(), 5);
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);

  clear_neighbour_calls();
  const ShipRecord other = add_ship({.kind = 5});
  ship_list().selected().set(other.address());
  game_call<GameFn::mode7_toggle_groups_1_2_entry>(0u);
  EXPECT_EQ(kCategory12On.get(), 1);
  EXPECT_EQ(PanelToggleItem(item(3, 32)).on().get(), 1);
  EXPECT_EQ(engines.value2().get(), 80);
  EXPECT_EQ(shields.effective().get(), 80);
  EXPECT_EQ(engines.value().get(), 5);
  EXPECT_EQ(first_arguments(GameFn::sound_queue_effect), std::vector<std::uint32_t>{27});
  EXPECT_TRUE(calls_of(GameFn::sound_play_effect).empty());
  EXPECT_TRUE(calls_of(GameFn::ship_fire_event_script).empty());

  // The event script is fired when the ship has one; with none set, the successful call above
  // fired nothing.
  other.event_script(0).set(0x7000);
  game_call<GameFn::mode7_toggle_groups_1_2>(std::uint8_t{1});
  EXPECT_EQ(calls_of(GameFn::ship_fire_event_script)[0].arguments[0], other.address());

  // Either flag bit on the player's ship refuses the switch although another ship is selected.
  // Clearing the byte after each round keeps the two cases apart.
  for (const auto& [byte, bit] : {std::pair{2u, 0x80}, std::pair{3u, 0x01}}) {
    clear_neighbour_calls();
    player_.flag_byte(byte).set(static_cast<std::uint8_t>(bit));
    game_call<GameFn::mode7_toggle_groups_1_2>(std::uint8_t{1});
    EXPECT_EQ(first_arguments(GameFn::sound_play_effect), std::vector<std::uint32_t>{107});
    player_.flag_byte(byte).set(0);
  }
}

// One button arms and cancels. The leave time is the clock plus 5820, here 7820, and the scheduled
// sounds get 582, a tenth of that. Arming stops sound 86 and schedules 85, cancelling schedules
// 86, and a leave request of 0 means that no countdown runs.
TEST_F(Mode7PanelControls, TheCountdownArmsAndCancelsWithItsScheduledSounds) {
  const PanelToggleItem button(item(3, 33));
  button.time().set(50);
  game_call<GameFn::mode7_countdown_button>(button.address());
  EXPECT_EQ(kSpaceLeaveRequest.get(), 2000 + 5820);
  EXPECT_EQ(button.on().get(), 0);
  EXPECT_EQ(button.time().get(), 0);
  EXPECT_EQ(first_arguments(GameFn::sound_stop_effect), std::vector<std::uint32_t>{86});
  const NeighbourCall armed = calls_of(GameFn::sound_schedule_effect)[0];
  EXPECT_EQ(armed.arguments[0], 85u);
  EXPECT_EQ(armed.arguments[1], 582u);
  EXPECT_EQ(armed.arguments[2], 1u);
  clear_neighbour_calls();
  game_call<GameFn::mode7_countdown_button>(button.address());
  EXPECT_EQ(kSpaceLeaveRequest.get(), 0);
  EXPECT_EQ(button.on().get(), 1);
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  const NeighbourCall scheduled = calls_of(GameFn::sound_schedule_effect)[0];
  EXPECT_EQ(scheduled.arguments[0], 86u);
  EXPECT_EQ(scheduled.arguments[1], 582u);
  EXPECT_EQ(first_arguments(GameFn::panel_toggle_click),
            std::vector<std::uint32_t>{button.address()});
}

// Seven rows show a window on the list, so with 9 entries the largest offset is 2. Scrolling comes
// before moving the selection: from offset 1 and row 6, down gives offset 2 and still row 6, and
// another down changes nothing. Five entries fit without scrolling, so down moves row 2 to 3. Up
// with no row selected, -1, selects row 0.
TEST_F(Mode7PanelControls, TheSlotButtonsMoveTheListOrTheSelection) {
  const struct {
    const char* name;
    GameFn button;
    std::int32_t entries, offset, row;
    std::int32_t offset_after, row_after;
  } cases[] = {
      {"up, offset 0, nothing selected", GameFn::mode7_slot_up_button, 9, 0, -1, 0, 0},
      {"up scrolls first", GameFn::mode7_slot_up_button, 9, 2, 3, 1, 3},
      {"up moves the selection", GameFn::mode7_slot_up_button, 9, 0, 3, 0, 2},
      {"down, list shown, row 6", GameFn::mode7_slot_down_button, 9, 2, 6, 2, 6},
      {"down scrolls first", GameFn::mode7_slot_down_button, 9, 1, 6, 2, 6},
      {"down moves the selection", GameFn::mode7_slot_down_button, 5, 0, 2, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    fake_neighbour(GameFn::list_length, static_cast<std::uint32_t>(c.entries));
    DisplaySlotState::first_shown.set(c.offset);
    kSelectedSlotRow.set(c.row);
    // Row 0 starts lit, so a press that ends on another row must also switch this one off.
    PanelSlotButton(item(4, 30)).on().set(1);
    game_call_entry(c.button, 0u);
    EXPECT_EQ(DisplaySlotState::first_shown.get(), c.offset_after);
    EXPECT_EQ(kSelectedSlotRow.get(), c.row_after);
    for (std::uint32_t row = 0; row < 7; ++row)
      EXPECT_EQ(PanelSlotButton(item(4, 30 + row)).on().get(),
                static_cast<std::int32_t>(row) == c.row_after ? 1 : 0)
          << row;
    EXPECT_EQ(calls_of(GameFn::display_slots_fill).size(), 1u);
  }
}

// Rows start at element 30, so element 33 is row 3. Just the row that was lit and the one clicked
// are redrawn; the dark rows need no drawing.
TEST_F(Mode7PanelControls, ARowClickLightsOnlyThatRowAndSelectsIt) {
  PanelSlotButton(item(4, 31)).on().set(1);
  game_call<GameFn::mode7_slot_row_click>(item(4, 33));
  EXPECT_EQ(kSelectedSlotRow.get(), 3);
  EXPECT_EQ(PanelSlotButton(item(4, 31)).on().get(), 0);
  EXPECT_EQ(PanelSlotButton(item(4, 33)).on().get(), 1);
  EXPECT_EQ(first_arguments(GameFn::panel_draw_frame_element),
            (std::vector<std::uint32_t>{item(4, 31), item(4, 33)}));
  EXPECT_EQ(first_arguments(GameFn::player_ai_control_set), std::vector<std::uint32_t>{0});
}

// Selected row 2 leads to element 32, whose display slot says what is carried out: kind 1 is run
// as an AI menu entry, kind 2 is a group that is marked when closed and unmarked when open.
// Without a row, or with the button off, AI control is set to 0 instead; groups leave it alone.
TEST_F(Mode7PanelControls, TheActivateButtonCarriesOutTheSelectedRow) {
  const PanelSlotButton button(item(4, 39));
  const PanelSlotButton row(item(4, 32));
  const DisplaySlot slot(allocate(DisplaySlot::kBytes));
  row.display_slot().set(slot.address());
  player_.ai_program().set(0x6000);
  slot.key().set(0x6100);
  const struct {
    const char* name;
    std::int32_t selected;
    std::uint8_t on;
    std::int32_t kind, open;
    std::vector<std::uint32_t> effects, ai_control;
    GameFn carried_out;
  } cases[] = {
      {"no row", -1, 1, 1, 0, {}, {0}, GameFn::ai_run_menu_entry},
      {"switched off", 2, 0, 1, 0, {15}, {0}, GameFn::ai_run_menu_entry},
      {"an entry", 2, 1, 1, 0, {14}, {1}, GameFn::ai_run_menu_entry},
      {"a closed group", 2, 1, 2, 0, {14}, {}, GameFn::display_slot_mark},
      {"an open group", 2, 1, 2, 1, {14}, {}, GameFn::display_slot_unmark},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    player_.ai_on().set(0);
    kSelectedSlotRow.set(c.selected);
    button.on().set(c.on);
    slot.kind().set(c.kind);
    slot.open().set(c.open);
    game_call<GameFn::mode7_slot_activate_button>(button.address());
    EXPECT_EQ(first_arguments(GameFn::sound_play_effect), c.effects);
    EXPECT_EQ(first_arguments(GameFn::player_ai_control_set), c.ai_control);
    const bool carried = c.selected != -1 && c.on != 0;
    EXPECT_EQ(calls_of(c.carried_out).size(), carried ? 1u : 0u);
    if (carried && c.kind == 1) {
      EXPECT_EQ(calls_of(GameFn::ai_run_menu_entry)[0].arguments[0], 0x6000u);
      EXPECT_EQ(calls_of(GameFn::ai_run_menu_entry)[0].arguments[1], 0x6100u);
      EXPECT_EQ(player_.ai_on().get(), 1);
    }
  }
  clear_neighbour_calls();
  // A selected row without a display slot ends like no selection, with AI control set to 0.
  row.display_slot().set(0);
  game_call<GameFn::mode7_slot_activate_button>(button.address());
  EXPECT_EQ(first_arguments(GameFn::player_ai_control_set), std::vector<std::uint32_t>{0});
}

// The request code decides once a ship that is not destroyed is selected: 7, 8 and 14 are served
// as 7, -1 hails the ship, and 9 is refused with sound 91. With no ship or a destroyed one the
// click is refused and the code stays as it was, so 8 is not turned into 7.
TEST_F(Mode7PanelControls, TheLockedPanelServesSubscreensAndHailsTheSelectedShip) {
  const ShipRecord other = add_ship({.kind = 5});
  const std::uint32_t object = allocate(220);
  other.world_object().set(object);
  wr32(object + 216, 0x7700);
  fake_neighbour(GameFn::space_run_subscreen_request, 1u);
  fake_neighbour(GameFn::ship_fire_event_scripts, 1u);
  // This 9 must come back as the second argument of the event script call, which shows that a hail
  // passes the balance code on.
  fake_neighbour(GameFn::ship_condition_balance_code, 9u);
  const struct {
    const char* name;
    bool selected;
    std::uint32_t flags;
    std::int8_t request, request_after;
    std::size_t served, hails, refusals;
  } cases[] = {
      {"request 7", true, 0, 7, 7, 1, 0, 0},
      {"request 8 as 7", true, 0, 8, 7, 1, 0, 0},
      {"request 14 as 7", true, 0, 14, 7, 1, 0, 0},
      {"request 9", true, 0, 9, 9, 0, 0, 1},
      {"no request: hail", true, 0, -1, -1, 0, 1, 0},
      {"no selected ship", false, 0, 8, 8, 0, 0, 1},
      {"a destroyed ship", true, kShipDestroyed, 8, 8, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    ship_list().selected().set(c.selected ? other.address() : 0);
    other.flags().set(c.flags);
    kScriptRequestCode.set(c.request);
    game_call<GameFn::space_locked_panel_click>(0u);
    EXPECT_EQ(kScriptRequestCode.get(), c.request_after);
    EXPECT_EQ(calls_of(GameFn::space_run_subscreen_request).size(), c.served);
    EXPECT_EQ(calls_of(GameFn::ship_fire_event_scripts).size(), c.hails);
    EXPECT_EQ(calls_of(GameFn::sound_play_effect).size(), c.refusals);
    if (c.refusals != 0) {
      EXPECT_EQ(calls_of(GameFn::sound_play_effect)[0].arguments[0], 91u);
    }
    if (c.hails != 0) {
      EXPECT_EQ(calls_of(GameFn::ship_fire_event_scripts)[0].arguments[1], 9u);
    }
  }
  clear_neighbour_calls();
  // The low byte of 0x100 is 0, so the request counts as not served although the whole word is not
  // 0.
  fake_neighbour(GameFn::space_run_subscreen_request, 0x100u);
  kScriptRequestCode.set(7);
  ship_list().selected().set(other.address());
  game_call<GameFn::space_locked_panel_click>(0u);
  EXPECT_EQ(first_arguments(GameFn::sound_play_effect), std::vector<std::uint32_t>{91})
      << "only the low byte says served";
}

TEST_F(Mode7PanelControls, WeaponCameraPresetAndProfileButtons) {
  game_call<GameFn::mode7_fire_beams_button>(0u);
  EXPECT_EQ(first_arguments(GameFn::ship_fire_beams),
            std::vector<std::uint32_t>{player_.address()});
  game_call<GameFn::mode7_fire_projectile_button>(0u);
  EXPECT_EQ(calls_of(GameFn::ship_fire_projectile)[0].arguments[1], 0u);

  // Fire all presses elements 16 and 17 of the current view, each with its
  // press and its last routine.
  const GameFn press = GameFn::mode7_panel_zero_values, last = GameFn::mode7_panel_reset_values;
  // Both preset routines are faked and serve here as recognisable press and last routines; their
  // own effect is tested further down.
  fake_all({press, last});
  for (const std::uint32_t e : {16u, 17u}) {
    element(3, e).click_routine().set(guest_address_of(press));
    element(3, e).last_click_routine().set(guest_address_of(last));
  }
  game_call<GameFn::mode7_fire_all_button>(0u);
  // One list across the two functions keeps the order between them, which a separate list for each
  // would lose.
  const std::vector<NeighbourCall> presses = calls_among({press, last});
  ASSERT_EQ(presses.size(), 4u);
  const std::vector<std::pair<GameFn, std::uint32_t>> order = {
      {press, item(3, 16)}, {last, item(3, 16)}, {press, item(3, 17)}, {last, item(3, 17)}};
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(presses[i].function, order[i].first) << i;
    EXPECT_EQ(presses[i].arguments[0], order[i].second) << i;
  }

  SpaceFrameState::redraw_request.set(0);
  game_call<GameFn::mode7_camera_cycle_button>(0u);
  EXPECT_EQ(calls_of(GameFn::camera_cycle_subject).size(), 1u);
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);

  // Element 37 takes precedence over 39, and the profile is the element index less 35: 37 gives 2
  // and, when it is unmarked, 39 gives 4.
  for (const std::uint8_t marked : {0, 1}) {
    wr8(item(3, 37), marked);
    wr8(item(3, 39), 1);
    clear_neighbour_calls();
    game_call<GameFn::mode7_profile_button>(0u);
    EXPECT_EQ(first_arguments(GameFn::ship_select_system_profile_click),
              std::vector<std::uint32_t>{marked != 0 ? 2u : 4u});
  }
}

TEST_F(Mode7PanelControls, ThePresetsFillOrEmptyTheSixPowerGauges) {
  for (const auto& [preset, value] : {std::pair{GameFn::mode7_panel_reset_values, 100},
                                      std::pair{GameFn::mode7_panel_zero_values, 0}}) {
    SpaceFrameState::redraw_request.set(0);
    // Gauges 31 to 36 are set to 100 or 0. Their neighbours 30 and 37 hold -1, which would be
    // overwritten if the range ran one too far at either end.
    GaugeItem(item(0, 30)).second_value().set(-1);
    GaugeItem(item(0, 37)).second_value().set(-1);
    game_call_entry(preset, 0u);
    for (std::uint32_t e = 31; e <= 36; ++e)
      EXPECT_EQ(GaugeItem(item(0, e)).second_value().get(), value) << e;
    EXPECT_EQ(GaugeItem(item(0, 30)).second_value().get(), -1);
    EXPECT_EQ(GaugeItem(item(0, 37)).second_value().get(), -1);
    EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  }
}

}  // namespace
