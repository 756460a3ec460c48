// The actions that make the running ship do something in the space scene:
// texts, targets, weapons, fades, tracing, display groups and the computer
// control of the player's ship.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ai/ai_action_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using Words = std::vector<std::uint32_t>;

// Adds one reader to the action fixture: it turns recorded calls into plain argument words that
// can be compared with literal tables.
class AiSceneActions : public AiActionTest {
 protected:
  // The first `arity` argument words of each recorded call of `function`.
  std::vector<Words> arguments_of(GameFn function, std::size_t arity) const {
    std::vector<Words> calls;
    // A record can hold more words than the function takes, so the caller gives the arity and the
    // rest is cut off. The arity must not exceed the number of recorded words.
    for (const NeighbourCall& call : calls_of(function))
      calls.emplace_back(call.arguments.begin(),
                         call.arguments.begin() + static_cast<std::ptrdiff_t>(arity));
    return calls;
  }
};

TEST_F(AiSceneActions, TextsGoToTheDebugScreenAndThroughTheNamedEntryToTheShipsPanel) {
  constexpr std::uint32_t kDebugTextFormat = 0x4FA812, kPanelTraceFormat = 0x4FA81F;
  poke_text(kDebugTextFormat, "%s");
  poke_text(kPanelTraceFormat, "%s");
  std::vector<std::string> posts;
  // The text is read while the call is being served, so the record keeps what was posted and not
  // just an address.
  fake_neighbour(GameFn::N_dbg_msg, [&posts](const RecordedCall& call) {
    posts.push_back(std::to_string(call.arguments[0]) + ":" + peek_text(call.arguments[1]));
    return 0u;
  });
  // The panel entry gets the scene index as its first argument, which is the 3 in front of the
  // expected text.
  ship_.scene_index().set(3);
  const std::uint32_t text = allocate(16);
  // The text starts after the operand's first word, so both actions are expected to pass on text +
  // 4 and not the operand's own address.
  poke_text(text + 4, "ENEMY SIGHTED");
  for (const std::uint32_t trace : {0u, 1u}) {
    SCOPED_TRACE(trace);
    AiInterpreterState::trace.set(trace);
    g_service_fakes.prints.clear();
    posts.clear();
    game_call_address(guest_address_of(GameFn::ai_debug_text), text);
    game_call_address(guest_address_of(GameFn::ai_post_panel_text), text);
    // The debug text is printed whether or not tracing is on. The panel action adds its line to
    // the prints just when the flag is set, yet posts in both cases.
    std::vector<Words> prints = {{kDebugTextFormat, text + 4}};
    if (trace != 0) prints.push_back({kPanelTraceFormat, text + 4});
    EXPECT_EQ(g_service_fakes.prints, prints);
    EXPECT_EQ(posts, std::vector<std::string>{"3:ENEMY SIGHTED"});
  }
  // The runtime's replacement saw both posts.
  EXPECT_EQ(log_count("panel=3 'ENEMY SIGHTED'"), 2u);
}

TEST_F(AiSceneActions, ANewTargetIsTheFirstShipOfTheKindThatIsNotTheTargetAlready) {
  // Slots: the running ship (5), its target (6), then kinds 6, 0xFF and 5.
  const ShipRecord second_6 = add_ship({.kind = 6});
  const ShipRecord kind_ff = add_ship({.kind = 0xFF});
  const ShipRecord second_5 = add_ship({.kind = 5});
  struct Row {
    std::int32_t kind;
    std::uint32_t target, expected;
  };
  // The search takes the ships in list order and passes over the current target. With kind 6 and
  // target_ as target it finds second_6; with second_6 as target it starts over and finds target_.
  // When nothing else matches, the target stays as it was, as with kind 7. The ship's kind byte is
  // compared as a signed value: 0xFF is found by -1, while 255 matches no ship and leaves 0.
  const Row rows[] = {
      {6, target_.address(), second_6.address()},
      {6, second_6.address(), target_.address()},
      {6, 0, target_.address()},
      // The only ship of its kind stays the target.
      {-1, kind_ff.address(), kind_ff.address()},
      {-1, 0, kind_ff.address()},
      {255, 0, 0},
      // The running ship comes first in the list.
      {5, target_.address(), ship_.address()},
      {5, ship_.address(), second_5.address()},
      {7, target_.address(), target_.address()},
  };
  // The interpreter keeps a target of its own beside the ship's. It is set once here, and the
  // check in the loop shows that the action changes the ship's field alone.
  AiInterpreterState::target.set(target_.address());
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.kind << " " << row.target);
    ship_.target().set(row.target);
    act(GameFn::ai_target_ship_of_kind, {static_cast<std::uint32_t>(row.kind)});
    EXPECT_EQ(ship_.target().get(), row.expected);
    EXPECT_EQ(AiInterpreterState::target.get(), target_.address());
  }
}

TEST_F(AiSceneActions, WeaponsFireAtTheTargetExceptThePlayersAtAShipItMayNotAttack) {
  fake_neighbour(GameFn::ship_fire_beams);
  fake_neighbour(GameFn::ship_fire_projectile);
  enum class Fired { nothing, beams, projectiles };
  struct Row {
    std::uint8_t kind;
    bool protected_target, has_target;
    std::uint32_t weapon;
    Fired fired;
  };
  // Weapon 16 fires beams and 17 a projectile; the neighbouring values 15 and 18, and 0, fire
  // nothing. The target's bystander flag holds back the player's ship alone: a ship of kind 5
  // fires at the same target. Having no target does not stop the player's shot, since there is
  // then no bystander to spare.
  const Row rows[] = {
      {kPlayerShipKind, true, true, 16, Fired::nothing},
      {kPlayerShipKind, true, true, 17, Fired::nothing},
      {kPlayerShipKind, false, true, 16, Fired::beams},
      {kPlayerShipKind, false, true, 17, Fired::projectiles},
      {kPlayerShipKind, false, false, 16, Fired::beams},
      {5, true, true, 16, Fired::beams},
      {5, true, true, 17, Fired::projectiles},
      {5, false, true, 18, Fired::nothing},
      {5, false, true, 15, Fired::nothing},
      {5, false, true, 0, Fired::nothing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << int{row.kind} << " protected " << row.protected_target
                                      << " target " << row.has_target << " weapon " << row.weapon);
    ship_.kind().set(row.kind);
    set_target(row.has_target ? target_.address() : 0);
    target_.flags().set(row.protected_target ? kShipBystander : 0);
    // Calls would otherwise add up from row to row, and a row that expects nothing would see the
    // shots of the row before.
    clear_neighbour_calls();
    g_service_fakes.prints.clear();
    act(GameFn::ai_fire_weapon, {row.weapon});
    const std::vector<Words> beams = {{ship_.address()}};
    // A projectile is launched with two zero words after the ship; beams need just the ship.
    const std::vector<Words> projectiles = {{ship_.address(), 0, 0}};
    EXPECT_EQ(arguments_of(GameFn::ship_fire_beams, 1),
              row.fired == Fired::beams ? beams : std::vector<Words>{});
    EXPECT_EQ(arguments_of(GameFn::ship_fire_projectile, 3),
              row.fired == Fired::projectiles ? projectiles : std::vector<Words>{});
    // A shot held back and a weapon number that fires nothing are both silent: neither writes an
    // error line.
    EXPECT_TRUE(g_service_fakes.prints.empty());
  }
}

TEST_F(AiSceneActions, AFadeStartsEitherWayAndAlwaysAsksForItsShot) {
  fake_neighbour(GameFn::ship_start_fade_out);
  fake_neighbour(GameFn::ship_start_fade_in);
  struct Row {
    std::uint32_t operand;
    std::uint32_t ship_flags;
    std::int32_t fade_level;
    GameFn fade;
  };
  // A ship that cannot fade, or is faded out already, asks all the same.
  const Row rows[] = {
      {1, kShipCanFade, 0, GameFn::ship_start_fade_out},
      {0xFFFFFFFF, 0, 0, GameFn::ship_start_fade_out},
      {1, kShipCanFade, kShipFullyFaded, GameFn::ship_start_fade_out},
      {0, kShipCanFade, kShipFullyFaded, GameFn::ship_start_fade_in},
      {0, 0, 0, GameFn::ship_start_fade_in},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.operand << " " << row.ship_flags);
    ship_.flags().set(row.ship_flags);
    ship_.fade_level().set(row.fade_level);
    clear_neighbour_calls();
    act(GameFn::ai_set_fade, {row.operand});
    // Counted over both functions, so a row also fails if the opposite fade was started beside the
    // right one.
    EXPECT_EQ(calls_among({GameFn::ship_start_fade_out, GameFn::ship_start_fade_in}).size(), 1u);
    EXPECT_EQ(arguments_of(row.fade, 1), std::vector<Words>{{ship_.address()}});
    // The same request is expected in each row, whichever way the fade goes and whatever state the
    // ship is in.
    const std::vector<Words> shot = {{ship_.address(), 5, kShipNotSelected | 0x10000u}};
    EXPECT_EQ(shot_requests(), shot);
  }
}

TEST_F(AiSceneActions, ADisplayGroupIsAddedWithItsOperandOrRemovedByItsKey) {
  fake_neighbour(GameFn::display_slot_add_group);
  fake_neighbour(GameFn::display_slot_remove_group);
  // The value 0x100 has a zero low byte, so it is taken as adding just when the whole word is
  // tested.
  for (const std::uint32_t adds : {1u, 0x100u, 0u}) {
    SCOPED_TRACE(adds);
    clear_neighbour_calls();
    // The fourth word chooses the direction and the second is the key. act returns the guest
    // address at which it placed the operand, which the adding call must receive.
    const std::uint32_t operand = act(GameFn::ai_toggle_secondary_slot, {0, 77, 0, adds});
    // Adding hands over the operand's address so that the group can be read from it; removing
    // needs no more than the key, 77.
    const std::vector<NeighbourCall> expected = {
        adds != 0 ? NeighbourCall{GameFn::display_slot_add_group, {operand}}
                  : NeighbourCall{GameFn::display_slot_remove_group, {77}}};
    std::vector<NeighbourCall> calls;
    for (const NeighbourCall& call :
         calls_among({GameFn::display_slot_add_group, GameFn::display_slot_remove_group}))
      calls.push_back({call.function, {call.arguments[0]}});
    EXPECT_EQ(calls, expected);
  }
}

TEST_F(AiSceneActions, EveryControlModeReachesThePlayersControlAfterTheInterpretersFlags) {
  fake_neighbour(GameFn::player_ai_control_set);
  struct Row {
    std::uint32_t mode;
    std::uint8_t repeat, handed_over;
    std::uint8_t repeat_after, handed_over_after;
  };
  // Mode 2 turns repeat on. Mode 3 turns it off and marks the ship as handed over if repeat was
  // on: {3, 1, 0} ends as 0 and 1, but {3, 0, 0} stays 0 and 0. The rows for the other modes, 4
  // and 0xFFFFFFFF included, expect both flags unchanged.
  const Row rows[] = {
      {0, 1, 0, 1, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 1, 0}, {2, 1, 1, 1, 1},          {3, 1, 0, 0, 1},
      {3, 0, 0, 0, 0}, {3, 1, 1, 0, 1}, {4, 1, 0, 1, 0}, {0xFFFFFFFF, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.mode << " repeat " << int{row.repeat}
                                      << " handed over " << int{row.handed_over});
    AiInterpreterState::repeat.set(row.repeat);
    AiInterpreterState::player_handed_over.set(row.handed_over);
    clear_neighbour_calls();
    act(GameFn::ai_set_computer_control, {row.mode});
    EXPECT_EQ(AiInterpreterState::repeat.get(), row.repeat_after);
    EXPECT_EQ(AiInterpreterState::player_handed_over.get(), row.handed_over_after);
    // The mode is passed on as it came, even when it has no effect on the flags, so judging
    // unknown modes is left to the player's control.
    EXPECT_EQ(arguments_of(GameFn::player_ai_control_set, 1), std::vector<Words>{{row.mode}});
  }
}

TEST_F(AiSceneActions, TheTraceOfAControlModeComesThroughItsCaseTable) {
  constexpr std::uint32_t kControlTraceFormat = 0x4FAA17;
  fake_neighbour(GameFn::player_ai_control_set);
  AiInterpreterState::trace.set(1);
  const std::uint32_t mode_formats[] = {0x4FAA27, 0x4FAA2C, 0x4FAA30, 0x4FAA36};
  for (std::uint32_t mode = 0; mode < 6; ++mode) {
    SCOPED_TRACE(mode);
    g_service_fakes.prints.clear();
    act(GameFn::ai_set_computer_control, {mode});
    // Modes 0 to 3 have an entry in the case table and print a second line of their own. Modes 4
    // and 5 lie beyond it and leave the common line alone.
    const std::vector<std::uint32_t> expected =
        mode < 4 ? std::vector<std::uint32_t>{kControlTraceFormat, mode_formats[mode]}
                 : std::vector<std::uint32_t>{kControlTraceFormat};
    EXPECT_EQ(printed_formats(), expected);
  }
  // An entry that is no case: the action continues there and does nothing
  // more itself.
  wr32(0x47FA68 + 4 * 3, guest_address_of(kFakeAction));
  // Mode 3 would normally clear this flag, so finding 1 afterwards proves that the usual case did
  // not run.
  AiInterpreterState::repeat.set(1);
  clear_neighbour_calls();
  const std::uint32_t operand = act(GameFn::ai_set_computer_control, {3});
  EXPECT_EQ(calls_of(kFakeAction).size(), 1u);
  // The replacement is entered with the action's own argument, as if it had been called in its
  // place.
  EXPECT_EQ(calls_of(kFakeAction).at(0).arguments[0], operand);
  EXPECT_TRUE(calls_of(GameFn::player_ai_control_set).empty());
  EXPECT_EQ(AiInterpreterState::repeat.get(), 1);
}

TEST_F(AiSceneActions, ClearingTheTraceFlagSilencesTheRestOfTheRunAndLaterRuns) {
  constexpr std::uint32_t kNoted = 20, kSetTrace = 21, kControl = 22;
  constexpr std::uint32_t kNothingNotedFormat = 0x4FA3CD;
  // These three opcodes get the game's real handlers in place of the recording fake, because the
  // test depends on what they print and change.
  plant_action(kNoted, GameFn::ai_do_nothing_noted);
  plant_action(kSetTrace, GameFn::ai_set_trace);
  plant_action(kControl, GameFn::ai_set_computer_control);
  fake_neighbour(GameFn::player_ai_control_set);
  // The player's program keeps stepping in one run until mode 3 ends it.
  const ShipRecord player = add_ship({.kind = kPlayerShipKind});
  struct Row {
    std::uint32_t new_trace;
    std::size_t first_run, second_run;
  };
  // With 0, the first run prints once, before the flag is cleared, and the second run starts
  // silent. With 5, both noted actions print in both runs, since a non-zero flag keeps tracing on.
  for (const Row row : {Row{0, 1, 0}, Row{5, 2, 2}}) {
    SCOPED_TRACE(row.new_trace);
    TacticsBuilder tactics;
    const std::uint32_t start = tactics.action(kNoted);
    tactics.action(kSetTrace, {row.new_trace});
    tactics.action(kNoted);
    tactics.action(kControl, {3});
    // This label is not the start label, so it sets no pending start that could move the cursor
    // placed below.
    tactics.label("STOP", 0);
    const ShipAiProgram program = load(tactics, player);
    // A full run takes its trace flag from the program, so the flag is set there and not in the
    // interpreter's state.
    program.trace().set(1);
    for (const std::size_t noted : {row.first_run, row.second_run}) {
      // The run before left the cursor behind the actions it stepped through, so it is put back on
      // the first one.
      program.cursor().set(at(program, start));
      // Mode 3 handed the ship over at the end of the run before.
      AiInterpreterState::player_handed_over.set(0);
      g_service_fakes.prints.clear();
      game_call<GameFn::run_ship_ai>(program.address());
      EXPECT_EQ(prints_of(kNothingNotedFormat), noted);
      // The operand is stored in the program as given, 5 and not 1. That is how the setting
      // outlasts the run that made it.
      EXPECT_EQ(program.trace().get(), row.new_trace);
    }
  }
}

// Ordinary traces while the program is traced, and none while it is not;
// the error lines are another matter.
TEST_F(AiSceneActions, EveryActionTracesItsOperandOnlyWhileTheProgramIsTraced) {
  // Neighbours that the actions below call are faked, so the prints compared are those of the
  // actions themselves.
  for (const GameFn neighbour :
       {GameFn::N_dbg_msg, GameFn::ship_fire_beams, GameFn::ship_start_fade_in,
        GameFn::display_slot_remove_group, GameFn::player_ai_control_set})
    fake_neighbour(neighbour);
  struct Row {
    GameFn action;
    Words operand;
    Words formats;
  };
  // Formats stand in the order they are printed, and one action may write several. ai_debug_text
  // could not be a row: it prints with the trace off too.
  const Row rows[] = {
      {GameFn::ai_do_nothing_noted, {}, {0x4FA3CD}},
      {GameFn::ai_adjust_ship_value, {0, 0, 10}, {0x4FA3F2, 0x4FA405}},
      {GameFn::ai_adjust_position, {1, 0, 0, 10}, {0x4FA476, 0x4FA48C, 0x4FA4A4, 0x4FA4B7}},
      {GameFn::ai_adjust_goal_point, {1, 0, 0, 10}, {0x4FA529, 0x4FA53A, 0x4FA552, 0x4FA565}},
      {GameFn::ai_adjust_evasion_offset,
       {10, 11, 0, 0},
       {0x4FA5DC, 0x4FA5F5, 0x4FA60D, 0x4FA625, 0x4FA63D}},
      {GameFn::ai_adjust_system_field,
       {0, 0, 0, 10},
       {0x4FA6E5, 0x4FA6F9, 0x4FA710, 0x4FA727, 0x4FA73E}},
      {GameFn::ai_post_panel_text, {}, {0x4FA81F}},
      {GameFn::ai_target_ship_of_kind, {6}, {0x4FA835}},
      {GameFn::ai_do_nothing_noted_2, {}, {0x4FA849}},
      {GameFn::ai_fire_weapon, {16}, {0x4FA85C, 0x4FA86B}},
      {GameFn::ai_toggle_secondary_slot, {0, 5}, {0x4FA9DD, 0x4FA9EB, 0x4FAA01}},
      {GameFn::ai_set_computer_control, {1}, {0x4FAA17, 0x4FAA2C}},
  };
  for (const Row& row : rows) {
    for (const std::uint32_t trace : {0u, 1u}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(row.action) << " trace " << trace);
      // act calls an action without a program run around it, so the flag is set directly in the
      // interpreter's state.
      AiInterpreterState::trace.set(trace);
      g_service_fakes.prints.clear();
      act(row.action, row.operand);
      // The whole sequence is compared, so a missing, extra or misplaced line fails in the traced
      // case, and a single line fails in the untraced one.
      EXPECT_EQ(printed_formats(), trace != 0 ? row.formats : Words{});
    }
  }
}

TEST_F(AiSceneActions, EveryActionIsBound) {
  const GameFn functions[] = {GameFn::ai_start_warp,
                              GameFn::ai_unsupported,
                              GameFn::ai_do_nothing_noted,
                              GameFn::ai_adjust_ship_value,
                              GameFn::ai_adjust_position,
                              GameFn::ai_adjust_goal_point,
                              GameFn::ai_point_near_ship,
                              GameFn::ai_adjust_evasion_offset,
                              GameFn::ai_adjust_system_field,
                              GameFn::ai_debug_text,
                              GameFn::ai_post_panel_text,
                              GameFn::ai_target_ship_of_kind,
                              GameFn::ai_set_fade,
                              GameFn::ai_do_nothing_noted_2,
                              GameFn::ai_fire_weapon,
                              GameFn::ai_set_trace,
                              GameFn::ai_toggle_secondary_slot,
                              GameFn::ai_set_computer_control};
  // Comparing with an empty list makes a failure print the names of the actions that have no
  // binding.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
