// Script opcode 3 over the tests' location record: requests of another
// location and mode with the gather before leaving, the placements of the
// location's scenes, the text entry and the panel. The placement keeping of
// the object manager is faked by a recorder that copies what it was handed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/dialogue_state.h"
#include "game/scripts/location_state_op.h"
#include "game/location_objects/location_lists.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/object_op_test.h"

namespace {

using Bytes36 = std::vector<std::uint8_t>;
using Words = std::vector<std::uint32_t>;

// What the clock gains in each faked pass of the modal dialog. The number of passes in the gather
// test follows from it.
constexpr std::uint32_t kPassUnits = 40;
constexpr std::uint32_t kSpeakerSprite = 0x00A7F000;

// Runs the opcode on an instruction whose operands all start as not given, so a test sets just
// those it is about. Calls to neighbours are recorded, and the recorders for placements and walks
// copy the memory they are handed during the call.
class LocationStateOp : public ObjectOpTest {
 protected:
  void SetUp() override {
    ObjectOpTest::SetUp();
    for (const GameFn neighbour : {GameFn::location_panel_set_state, GameFn::set_location_text_entry,
                                   GameFn::object_ext16_restore})
      fake_neighbour(neighbour);
    // The bytes are copied at once, because a rework hands over a temporary copy that need not
    // outlive the call.
    fake_neighbour(GameFn::object_ext16_save, [this](const RecordedCall& call) {
      kept.push_back(Kept{call.arguments[0], peek_bytes(call.arguments[0], kPlacementBytes)});
      return 0u;
    });
    // The second argument is the address of two 16-bit coordinates, which are read here while they
    // are still valid.
    fake_neighbour(GameFn::walk_object_to, [this](const RecordedCall& call) {
      walks.push_back({call.arguments[0], rd16(call.arguments[1]), rd16(call.arguments[1] + 2),
                       call.arguments[2]});
      return 1u;
    });
    // Moves the clock on as a real pass would. Without that the gather would wait for its deadline
    // for ever.
    fake_neighbour(GameFn::run_modal_dialog, [](const RecordedCall&) {
      wr32(kGameClock, game_clock() + kPassUnits);
      return 0u;
    });
    context_ = make_context(0, 0, -1, -1);
    op = LocationStateInstruction(make_instruction(3));
    // Bytes of 0xFF make each operand read as -1, which means not given.
    for (std::uint32_t at = 20; at < 72; ++at) wr8(op.address() + at, 0xFF);
    // The sprite and the arrival variant get values of their own, so that a test can tell a
    // cleared or rewritten field from one left alone.
    kDialogueSpeakerSprite.set(kSpeakerSprite);
    wr32(kTestLocation + kLocationArrivalVariant, 0x05);
    // Forgets what the setup itself called and printed, so that the tests count from zero.
    clear_neighbour_calls();
    g_service_fakes = {};
  }

  std::uint32_t run() const {
    return game_call<GameFn::script_op_location_state>(context_, op.address());
  }

  // A scene of the location with its placement as the description gives
  // it, on the location's list of scenes.
  std::uint32_t add_scene(std::int32_t number) {
    const std::uint32_t scene = fixture_block(kSceneHeaderBytes);
    wr32(scene + kSceneNumber, static_cast<std::uint32_t>(number));
    // Each byte gets a value of its own, from 0x40 up, so that a field written to the wrong offset
    // shows in the comparison. The id is then set to the scene's number.
    for (std::uint32_t at = 0; at < kPlacementBytes; ++at)
      wr8(scene + kScenePlacement + at, static_cast<std::uint8_t>(0x40 + at));
    wr16(scene + kScenePlacement + kPlacementId, static_cast<std::uint16_t>(number));
    scenes_.push_back(scene);
    // The list is built anew from all scenes so far, in the order they were added. What is
    // returned is the address of the placement, not of the scene.
    wr32(kCurrentLocationScenes, make_list(scenes_));
    return scene + kScenePlacement;
  }

  void drop_scenes() {
    scenes_.clear();
    wr32(kCurrentLocationScenes, 0);
  }

  static std::uint32_t location_word(std::uint32_t offset) { return rd32(kTestLocation + offset); }
  // The arguments are turned back into signed numbers, so that a location of -1 reads as such.
  std::vector<std::pair<std::int32_t, std::int32_t>> panel_calls() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> panels;
    for (const NeighbourCall& call : calls_of(GameFn::location_panel_set_state))
      panels.emplace_back(static_cast<std::int32_t>(call.arguments[0]),
                          static_cast<std::int32_t>(call.arguments[1]));
    return panels;
  }

  // The address tells whether the scene's own placement or a copy was handed over; the bytes are
  // its contents at that moment.
  struct Kept {
    std::uint32_t address;
    Bytes36 bytes;
  };
  struct Walk {
    std::uint32_t object;
    std::uint16_t x, y;
    std::uint32_t arrival;
    friend bool operator==(const Walk&, const Walk&) = default;
  };

  LocationStateInstruction op{0};
  std::vector<Kept> kept;
  std::vector<Walk> walks;

 private:
  std::uint32_t context_ = 0;
  std::vector<std::uint32_t> scenes_;
};

// Location 0 wins over operands that were not given: the mode goes from 7 to 0 and the variant
// from 5 to 0, where another location would keep its mode.
TEST_F(LocationStateOp, GoingToNoLocationGivesModeAndFlagsZeroAndThePlainPanel) {
  wr32(kTestLocation + kLocationScene, 7);
  op.location().set(0);
  EXPECT_EQ(run(), 0u);
  EXPECT_EQ(location_word(kLocationNumber), 0u);
  EXPECT_EQ(location_word(kLocationScene), 0u);
  EXPECT_EQ(location_word(kLocationArrivalVariant), 0u);
  EXPECT_EQ(rd8(kTestLocation + kLocationRebuildPending), 1u);
  EXPECT_EQ(kDialogueSpeakerSprite.get(), 0u);
  // Once for the request and once for the panel step.
  EXPECT_EQ(panel_calls(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}, {0, 1}}));
  EXPECT_TRUE(calls_of(GameFn::fade_sound_and_palette).empty());
  EXPECT_TRUE(calls_of(GameFn::run_modal_dialog).empty());
  // The zeros go to the location record and not back into the instruction, which can run again.
  EXPECT_EQ(op.mode().get(), -1) << "the instruction stays as the description made it";
  EXPECT_EQ(op.flags().get(), -1);
}

TEST_F(LocationStateOp, TheMenuModeInALocationBeingLeftSetsNoPanel) {
  struct Row {
    std::int16_t asked;
    std::int32_t current;
  };
  // The location being left is reached in three ways: 95 asked for, 95 current with none asked
  // for, and 0 asked for. With the menu mode even location 0 keeps the mode given, so the word is
  // 254 and not 0.
  for (const Row row : {Row{95, kOpLocation}, Row{-1, 95}, Row{0, kOpLocation}}) {
    SCOPED_TRACE(row.asked);
    wr32(kTestLocation + kLocationNumber, static_cast<std::uint32_t>(row.current));
    op.location().set(row.asked);
    op.mode().set(kMenuMode);
    clear_neighbour_calls();
    run();
    EXPECT_EQ(location_word(kLocationScene), 254u);
    EXPECT_TRUE(panel_calls().empty());
    EXPECT_TRUE(calls_of(GameFn::fade_sound_and_palette).empty());
    EXPECT_EQ(rd8(kTestLocation + kLocationRebuildPending), 1u);
  }
}

TEST_F(LocationStateOp, ARequestOfAnOrdinaryLocationFadesOnlyTheFirstFifteen) {
  struct Row {
    std::int16_t asked;
    std::int8_t mode, flags;
    bool fades;
  };
  // The rows lie on both sides of the limit: 15 fades, 16 does not. A mode of -1 keeps the current
  // 9, and a location of -1 keeps the current location.
  for (const Row row : {Row{1, -1, 3, true}, Row{15, 2, -1, true}, Row{16, 2, 0x10, false},
                        Row{-1, 4, 0x21, true}}) {
    SCOPED_TRACE(row.asked);
    wr32(kTestLocation + kLocationNumber, static_cast<std::uint32_t>(kOpLocation));
    wr32(kTestLocation + kLocationScene, 9);
    op.location().set(row.asked);
    op.mode().set(row.mode);
    op.flags().set(row.flags);
    clear_neighbour_calls();
    run();
    EXPECT_EQ(location_word(kLocationNumber),
              static_cast<std::uint32_t>(row.asked == -1 ? kOpLocation : row.asked));
    // Just a mode that was given replaces the old one. The flags have no such exception: they are
    // stored sign-extended, so -1 becomes 0xFFFFFFFF.
    EXPECT_EQ(location_word(kLocationScene), row.mode == -1 ? 9u : static_cast<std::uint32_t>(row.mode));
    EXPECT_EQ(location_word(kLocationArrivalVariant),
              static_cast<std::uint32_t>(std::int32_t{row.flags}));
    EXPECT_EQ(rd8(kTestLocation + kLocationRebuildPending), 1u);
    const std::vector<NeighbourCall> fades = calls_of(GameFn::fade_sound_and_palette);
    ASSERT_EQ(fades.size(), row.fades ? 1u : 0u);
    if (row.fades) {
      EXPECT_EQ(Words(fades[0].arguments.begin(), fades[0].arguments.begin() + 2), (Words{2, 3}));
    }
    // Flags of -1 have the gather's bit 0x40 set like all others, yet in that row there is no
    // gather, because -1 means not given.
    EXPECT_TRUE(calls_of(GameFn::run_modal_dialog).empty()) << "no gather bit";
  }
}

// Without a location, mode or scene the record stays as it was, with variant 5 and no rebuild
// pending. The panel gets -1 for the location and the instruction's own switch.
TEST_F(LocationStateOp, NothingAskedOnlySetsThePanelFromTheInstruction) {
  op.panel_switch().set(2);
  EXPECT_EQ(run(), 0u);
  EXPECT_EQ(rd8(kTestLocation + kLocationRebuildPending), 0u);
  EXPECT_EQ(location_word(kLocationArrivalVariant), 0x05u);
  EXPECT_EQ(panel_calls(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{-1, 2}}));
  EXPECT_TRUE(kept.empty());
  EXPECT_TRUE(calls_of(GameFn::set_location_text_entry).empty());
  EXPECT_EQ(g_service_fakes.prints.size(), 1u) << "the handler's own line";
}

TEST_F(LocationStateOp, TheGatherWalksTheOthersToTheLeaderUntilTheClockPassesThenStopsAndFades) {
  // The turn without a resolved leader comes last, since its fake of object_resolve stays in
  // place. Nobody walks then, but the wait, the stops and the fade happen all the same.
  for (const bool leader_resolves : {true, false}) {
    SCOPED_TRACE(leader_resolves);
    const std::uint32_t leader = make_op_object(kOpPlayer);
    wr32(leader + kObjectX, 150);
    wr32(leader + kObjectY, 90);
    const std::uint32_t leader_sprite = give_sprite(leader);
    const std::uint32_t walker = make_op_object(0x30C01);
    const std::uint32_t walker_sprite = give_sprite(walker);
    const std::uint32_t spriteless = make_op_object(0x30C02);
    // The leader stands between the others, so the list's order shows in the walks and in the
    // stops. One object has no sprite: it is told to walk but has no path to free.
    set_list(LocationList::placed, {walker, leader, spriteless});
    kOutermostActor.set(kOpPlayer);
    if (!leader_resolves) fake_neighbour(GameFn::object_resolve, 0u);
    // The deadline lies past the clock's wrap: passes at -64, -24, 16.
    wr32(kGameClock, 0xFFFFFFC0);
    op.location().set(12);
    op.flags().set(kGatherBeforeLeaving);
    walks.clear();
    clear_neighbour_calls();
    // The gather calls other routines of the game many times, so the guest's stack pointer is
    // compared to show that each call was balanced.
    const std::uint32_t esp = g_cpu.esp;
    run();
    EXPECT_EQ(g_cpu.esp, esp);
    if (leader_resolves) {
      // The others are sent to the leader's place, 150 and 90. The leader is not sent to itself,
      // though its path is freed with the others' below.
      EXPECT_EQ(walks, (std::vector<Walk>{{walker, 150, 90, 0}, {spriteless, 150, 90, 0}}));
    } else {
      EXPECT_TRUE(walks.empty());
    }
    const std::vector<NeighbourCall> passes = calls_of(GameFn::run_modal_dialog);
    ASSERT_EQ(passes.size(), 3u);
    for (const NeighbourCall& pass : passes)
      EXPECT_EQ(Words(pass.arguments.begin(), pass.arguments.begin() + 2), (Words{0x58AA44, 9}));
    EXPECT_EQ(first_arguments(GameFn::sprite_free_path), (Words{walker_sprite, leader_sprite}));
    // Three passes, then two stops, then one fade: indexes 2, 4 and 5 are the last of each, which
    // proves the order of the three groups.
    const std::vector<NeighbourCall> order =
        calls_among({GameFn::run_modal_dialog, GameFn::sprite_free_path,
                     GameFn::fade_sound_and_palette});
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[2].function, GameFn::run_modal_dialog);
    EXPECT_EQ(order[4].function, GameFn::sprite_free_path);
    EXPECT_EQ(order[5].function, GameFn::fade_sound_and_palette);
    EXPECT_EQ(location_word(kLocationNumber), 12u);
    EXPECT_EQ(location_word(kLocationArrivalVariant), 0x40u);
    EXPECT_EQ(rd8(kTestLocation + kLocationRebuildPending), 1u);
  }
}

TEST_F(LocationStateOp, AScenesPlacementTakesTheTextsAndIsKept) {
  // With an interval of -1 the second text keeps its old bytes; with 9 it is replaced. The texts
  // are 16-bit, low byte first, so 5 is written as 5 and 0.
  for (const std::int16_t interval : {std::int16_t{-1}, std::int16_t{9}}) {
    SCOPED_TRACE(interval);
    drop_scenes();
    const std::uint32_t other = add_scene(2);
    const std::uint32_t placement = add_scene(3);
    // Taken before the run, so that all bytes other than the texts are checked to be as they were.
    Bytes36 expected = peek_bytes(placement, kPlacementBytes);
    expected[kPlacementFirstText] = 5;
    expected[kPlacementFirstText + 1] = 0;
    if (interval != -1) {
      expected[kPlacementSecondText] = 9;
      expected[kPlacementSecondText + 1] = 0;
    }
    const Bytes36 other_before = peek_bytes(other, kPlacementBytes);
    op.scene().set(3);
    op.text().set(5);
    op.interval().set(interval);
    kept.clear();
    clear_neighbour_calls();
    run();
    ASSERT_EQ(kept.size(), 1u);
    // The scene's own placement is changed and handed over, not a copy.
    EXPECT_EQ(kept[0].address, placement);
    EXPECT_EQ(kept[0].bytes, expected);
    EXPECT_EQ(peek_bytes(other, kPlacementBytes), other_before);
    EXPECT_TRUE(calls_of(GameFn::set_location_text_entry).empty());
  }
}

// The scene operand alone decides where the text goes: even when no scene has the number, the text
// does not fall back to the location's text entry.
TEST_F(LocationStateOp, ASceneThatTheLocationLacksKeepsNothingButPrintsTheText) {
  add_scene(2);
  op.scene().set(4);
  op.text().set(77);
  run();
  EXPECT_TRUE(kept.empty());
  ASSERT_EQ(g_service_fakes.prints.size(), 2u);
  // The first line is the handler's own; the second carries the text's number as its argument.
  EXPECT_EQ(g_service_fakes.prints[1].at(1), 77u);
  EXPECT_TRUE(calls_of(GameFn::set_location_text_entry).empty());
}

// The text and the interval are passed on as they are, and no placement is touched.
TEST_F(LocationStateOp, WithoutASceneTheTextSelectsTheLocationsTextEntry) {
  op.text().set(4);
  op.interval().set(30);
  run();
  const std::vector<NeighbourCall> entries = calls_of(GameFn::set_location_text_entry);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(Words(entries[0].arguments.begin(), entries[0].arguments.begin() + 2), (Words{4, 30}));
  EXPECT_TRUE(kept.empty());
}

TEST_F(LocationStateOp, AGivenPlacementIsKeptAsTheInstructionHoldsIt) {
  // An id other than -1 is what makes the instruction's placement count as given. It is handed
  // over at its place inside the instruction, with no copy made.
  wr16(op.placement() + kPlacementId, 7);
  wr16(op.placement() + kPlacementFirstText, 12);
  run();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].address, op.placement());
}

TEST_F(LocationStateOp, ReworkingASceneTheLocationLacksKeepsAFreshPlacementWithTheOverrides) {
  op.rework().set(6);
  op.objects_hidden().set(1);
  op.panel_switch().set(-1);
  op.panel_lock().set(2);
  const std::uint32_t esp = g_cpu.esp;
  run();
  EXPECT_EQ(g_cpu.esp, esp);
  ASSERT_EQ(kept.size(), 1u);
  // The id 6 is in the first two bytes. The overrides are at the end: 1 for the hidden objects at
  // 32, the switch at 33 still 0xFF since -1 was given, and 2 for the lock at 34. The rest is what
  // a fresh placement starts with.
  const Bytes36 expected = {6,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1,    0xFF, 2,    0};
  EXPECT_EQ(kept[0].bytes, expected);
  EXPECT_TRUE(calls_of(GameFn::object_ext16_restore).empty());
  EXPECT_TRUE(panel_calls().empty()) << "a rework sets no panel";
}

TEST_F(LocationStateOp, ReworkingAKnownSceneRestoresItsKeptPlacementAndOverridesOnlyWhatIsGiven) {
  const std::uint32_t placement = add_scene(6);
  // Stands for a kept state: it changes the scene's placement, so the test can see that the
  // restore comes before the copy is made.
  fake_neighbour(GameFn::object_ext16_restore, [](const RecordedCall& call) {
    wr16(call.arguments[0] + kPlacementFirstText, 0x0123);
    return 0u;
  });
  op.rework().set(6);
  op.objects_hidden().set(-1);
  op.panel_switch().set(3);
  op.panel_lock().set(-1);
  run();
  EXPECT_EQ(first_arguments(GameFn::object_ext16_restore), Words{placement});
  // Read after the run, so it has the restored text 0x0123. Just the panel button differs in the
  // copy, because the other two overrides are -1.
  Bytes36 expected = peek_bytes(placement, kPlacementBytes);
  expected[kPlacementPanelButton] = 3;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].address, placement) << "a copy is kept";
  EXPECT_EQ(kept[0].bytes, expected);
  // The restored text stays in the scene's own placement, while the new button goes to the copy.
  EXPECT_EQ(rd16(placement + kPlacementFirstText), 0x0123u);
}

// The flag does not cut the instruction short: the text entry is set first, and the stop is told
// to the caller by the result 0x800 in place of 0.
TEST_F(LocationStateOp, TheStopFlagStopsAfterTheWork) {
  op.text().set(4);
  wr8(op.address() + kInstructionStop, 1);
  EXPECT_EQ(run(), 0x800u);
  EXPECT_EQ(calls_of(GameFn::set_location_text_entry).size(), 1u);
  EXPECT_EQ(g_service_fakes.prints.size(), 3u);
}

}  // namespace
