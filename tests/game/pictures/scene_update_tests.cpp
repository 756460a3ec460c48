// The per-frame scene update: due and waiting scripts, rectangles, the shift
// speed-up, the path cases of the mode table, walks of the sprite list that
// steps and callbacks change, nesting; and the routines around it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/pictures/scene_update.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/scene_test.h"
#include "tools/synthetic_install/location_tables.h"

namespace {

// Place of the record that the mode table test links to its sprite, clear of the sprite records
// and of the waypoint array.
constexpr std::uint32_t kSceneRecord = 0x00A34000;
// Fills a deleted record, so that a write through a stale pointer changes a byte and a followed
// link leads to 0xCCCCCCCC.
constexpr std::uint8_t kFreedSpritePattern = 0xCC;

// Runs the scene update over sprites in guest memory and checks where they stand, how often their
// scripts stepped and what the update answered. The helpers choose the mode table and imitate an
// owner that frees a sprite in the middle of an update.
class SceneUpdate : public SceneTest {
 protected:
  // The mode table with the five cases in their order, mode k naming case k.
  static void poke_case_table() {
    // The order matters: a test passes the index as the mode, so mode 3 must reach the facing case
    // and mode 4 the moving one.
    const GameFn cases[] = {GameFn::scene_update_case_stand, GameFn::scene_update_case_hold,
                            GameFn::scene_update_case_face_if_walking,
                            GameFn::scene_update_case_face, GameFn::scene_update_case_move};
    for (std::uint32_t mode = 0; mode < 5; ++mode)
      wr32(kScenePathModeTable + 4 * mode, guest_address_of(cases[mode]));
  }
  // Mode 1, the ordinary one, moves walking sprites.
  static void poke_move_in_mode_1() { poke_scene_path_mode_table(); }

  // Deletes `sprite` as its owner does: `sprite_delete`, then the record
  // freed (here: overwritten, so that any later use shows).
  static void delete_and_free(std::uint32_t sprite) {
    // The sprite must be unlinked before its record is overwritten, because unlinking still needs
    // the links in it.
    game_call<GameFn::sprite_delete>(sprite, 0u);
    for (std::uint32_t i = 0; i < Sprite::kBytes; ++i) wr8(sprite + i, kFreedSpritePattern);
  }
  // Shows writes only; a stale read would show through the step counts or the rectangles.
  static bool untouched_since_freed(std::uint32_t sprite) {
    for (std::uint32_t i = 0; i < Sprite::kBytes; ++i)
      if (rd8(sprite + i) != kFreedSpritePattern) return false;
    return true;
  }

  // The control holds its rectangle twice, as four 16-bit words at its placement and as its own
  // edges. All eight values are returned in the order left, top, right, bottom, so one comparison
  // covers both copies.
  static std::vector<std::int16_t> rectangle(const Sprite& s) {
    const UiControl c = s.control();
    return {rds16(c.placement()),     rds16(c.placement() + 2), rds16(c.placement() + 4),
            rds16(c.placement() + 6), c.left().get(),           c.top().get(),
            c.right().get(),          c.bottom().get()};
  }
};

TEST_F(SceneUpdate, WithoutSpritesItOnlyReadsTheShiftKeysAndAnswers0) {
  EXPECT_EQ(update(), 0u);
  ASSERT_EQ(calls_of(GameFn::read_key).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::read_key)[0].arguments[0], 2u);
  // The single neighbour call is the key query, so an empty list costs no script step and no
  // marking. Both globals being 0 shows that the update closed itself properly.
  EXPECT_EQ(neighbour_calls().size(), 1u);
  EXPECT_EQ(rd32(kSceneUpdateRunning), 0u);
  EXPECT_EQ(rd32(kSpriteListChanged), 0u);
}

TEST_F(SceneUpdate, AWaitingScriptRunsOnceTheClockReachesItsTimeAndStopsWaiting) {
  const Sprite s = add_sprite(kWalker, 100, 100);
  s.set_flags(Sprite::kWaiting);
  // One tick after the start clock of 1000: the first update comes too early and must leave the
  // waiting flag alone, the second finds clock and step time equal, which already counts as due.
  s.next_step_time().set(kStartClock + 1);
  update();
  EXPECT_EQ(script_steps_of(kWalker), 0u);
  EXPECT_TRUE(s.has_flag(Sprite::kWaiting));
  wr32(kGameClock, kStartClock + 1);
  update();
  EXPECT_EQ(script_steps_of(kWalker), 1u);
  EXPECT_FALSE(s.has_flag(Sprite::kWaiting));

  // The step time is still in the past, so only the ended flag can hold the script back.
  s.set_flags(Sprite::kScriptEnded);
  update();
  EXPECT_EQ(script_steps_of(kWalker), 1u) << "an ended script runs no more";
}

TEST_F(SceneUpdate, AHiddenSpriteKeepsItsScriptButItsRectangleFollowsItsPoint) {
  const Sprite s = add_sprite(kWalker, 100, 200, 41, 30);
  s.clear_flags(Sprite::kShown);
  update();
  EXPECT_EQ(script_steps_of(kWalker), 0u);
  // The point is the middle of the bottom edge. Width 41 gives left = 100 - 41 / 2 = 80 and right
  // = 80 + 41 - 1 = 120; height 30 gives top = 200 - 30 = 170 and bottom = 199, the row above the
  // point.
  EXPECT_EQ(rectangle(s), (std::vector<std::int16_t>{80, 170, 120, 199, 80, 170, 120, 199}));
  // A point left of the screen must keep its sign in the 16-bit edges: -3 - 20 = -23.
  s.x().set(-3);
  update();
  EXPECT_EQ(rectangle(s), (std::vector<std::int16_t>{-23, 170, 17, 199, -23, 170, 17, 199}));
}

TEST_F(SceneUpdate, ShiftWalksOncePerFrameInMode1AndAtTheScriptsRateInMode5) {
  poke_move_in_mode_1();
  shift_keys_ = 0x02;
  for (const std::int32_t mode : {1, 5}) {
    SCOPED_TRACE(mode);
    const Sprite s = add_sprite(mode == 1 ? kWalker : kSecondSprite, 100, 100);
    follow(s, {{0, 0}, {200, 100}});
    s.set_flags(Sprite::kWaiting);
    // The clock stays at 1000 and the script waits until 2000, so any step counted here comes from
    // the speed-up and not from a script that fell due.
    s.next_step_time().set(kStartClock + 1000);
    for (int frame = 0; frame < 3; ++frame) {
      // `add_sprite` leaves a redraw request pending; it is cleared before each update so that no
      // frame begins with one left over.
      s.control().clear_flags(kControlRedraw);
      update(mode);
    }
    // Three sped-up frames of 5 pixels each take the sprite from 100 to 115. In mode 5 the shift
    // keys change nothing: the script still waits and the sprite stays put.
    EXPECT_EQ(s.x().get(), mode == 1 ? 115 : 100);
    EXPECT_EQ(script_steps_of(s.address()), mode == 1 ? 3u : 0u)
        << "the speed-up steps a waiting script";
    // Ends this walk, since the sprite stays in the list while the next mode runs with a second
    // one.
    game_call<GameFn::sprite_free_path>(s.address());
  }
}

TEST_F(SceneUpdate, AHeldShiftSpeedsUp64FramesOutOf65) {
  poke_move_in_mode_1();
  const Sprite s = add_sprite(kWalker, 100, 100);
  // The target lies 500 pixels away; at 5 pixels a frame the walk outlasts all the frames run
  // here, so the steps do not stop because the sprite arrived.
  follow(s, {{0, 0}, {600, 100}});
  s.set_flags(Sprite::kWaiting);
  s.next_step_time().set(kStartClock + 1000);
  shift_keys_ = 0x01;
  for (int frame = 0; frame < 65; ++frame) update(1);
  // The 65th frame in a row gives no step and sets the counter back to 0, and the 66th speeds up
  // again, which makes 65 steps. Releasing shift also clears the counter, and the waiting script
  // then gets no step.
  EXPECT_EQ(script_steps_of(kWalker), 64u);
  EXPECT_EQ(rd32(kShiftHeldFrames), 0u);
  update(1);
  EXPECT_EQ(script_steps_of(kWalker), 65u);
  shift_keys_ = 0;
  update(1);
  EXPECT_EQ(rd32(kShiftHeldFrames), 0u);
  EXPECT_EQ(script_steps_of(kWalker), 65u);
}

TEST_F(SceneUpdate, TheModeTablePicksThePathCase) {
  poke_case_table();
  struct CaseRun {
    const char* what;
    std::int32_t mode;
    std::int32_t sequence_before;
    std::uint32_t object_id;
    std::uint8_t flags_byte_5;
    std::int32_t sequence_after;
    bool moved, placed;
  };
  // Each row gives the mode, the sequence before, the linked object's id and flag byte, and what
  // must follow. Id 0 means no linked record. Ids 15 and 16 lie on both sides of the last
  // character, and 0x80 in byte 5 marks the companion that is stopped in spite of its id.
  // Sequences 11 and 12 lie on both sides of the last one that counts as walking.
  const CaseRun runs[] = {
      {"stand without a record", 0, 5, 0, 0, kStoppedSequence, false, true},
      {"stand leaves an object that is no character alone", 0, 5, 16, 0, 5, false, true},
      {"stand stops an object that accompanies the player", 0, 5, 16, 0x80, kStoppedSequence,
       false, true},
      {"stand stops the last character", 0, 5, 15, 0, kStoppedSequence, false, true},
      {"hold", 1, 5, 0, 0, 5, false, true},
      {"face if walking, walking", 2, 11, 0, 0, 3, false, false},
      {"face if walking, not walking", 2, 12, 0, 0, 12, false, false},
      {"face", 3, 40, 0, 0, 3, false, false},
      {"move", 4, 3, 0, 0, 3, true, true},
  };
  for (const CaseRun& run : runs) {
    SCOPED_TRACE(run.what);
    // Set up and torn down by hand for every row. `add_sprite` links the same address each time,
    // and in a list that still held it the record would point at itself and the walk would never
    // end.
    SetUp();
    poke_case_table();
    const Sprite s = add_sprite(kWalker, 100, 100);
    follow(s, {{0, 0}, {200, 100, 3}});
    s.sequence().set(run.sequence_before);
    if (run.object_id != 0) {
      // The record needs only its id in the first word and the flag byte at offset 5.
      wr32(kSceneRecord, run.object_id);
      wr8(kSceneRecord + 5, run.flags_byte_5);
      s.linked_record().set(kSceneRecord);
    }
    update(run.mode);
    EXPECT_EQ(s.sequence().get(), run.sequence_after);
    EXPECT_EQ(s.x().get(), run.moved ? 105 : 100);
    // A frame 40 wide reaches from x - 20 to x + 19. The two facing cases do not place the
    // control, so its right edge keeps the 0 it began with.
    EXPECT_EQ(s.control().right().get(), run.placed ? s.x().get() + 19 : 0);
    TearDown();
  }
}

TEST_F(SceneUpdate, ATableEntryOfOtherCodeGoesOnThroughTheJumpDispatcher) {
  poke_case_table();
  constexpr GameFn kOtherCode = GameFn::sprite_module_noop_2;
  fake_neighbour(kOtherCode, 0x1234u);
  // Replaces the facing entry of mode 3 with the address of a function that is none of the five
  // cases.
  wr32(kScenePathModeTable + 4 * 3, guest_address_of(kOtherCode));
  const Sprite s = add_sprite(kWalker, 100, 100);
  follow(s, {{0, 0}, {200, 100, 3}});
  EXPECT_EQ(update(3), 0x1234u) << "the code it went on at answers";
  EXPECT_EQ(calls_of(kOtherCode).size(), 1u);
  // Control left the update through the table, yet the running flag must be cleared and the guest
  // stack back at its top, or the next update would take itself for a nested one.
  EXPECT_EQ(rd32(kSceneUpdateRunning), 0u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(SceneUpdate, ACaseReachedThroughTheMapOutsideAnUpdateStopsWithItsName) {
  for (const GameFn scene_case : {GameFn::scene_update_case_stand, GameFn::scene_update_case_hold,
                                  GameFn::scene_update_case_face_if_walking,
                                  GameFn::scene_update_case_face, GameFn::scene_update_case_move}) {
    const std::string name = game_function_info(scene_case).name;
    // The call ends the process, so it runs in a child and the loop goes on with the next case.
    // The case's name is then looked for in the log.
    EXPECT_EXIT(game_call_address(guest_address_of(scene_case)), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(log_text().find("scene update case " + name + " entered through the map"),
              std::string::npos)
        << name;
  }
}

TEST_F(SceneUpdate, ACallbackThatDeletesSpritesRestartsTheWalkAndTheUpdateAnswers1) {
  // Added in reverse: the walk meets the walker first, then the second sprite, then the third.
  const Sprite last = add_sprite(kThirdSprite, 50, 50);
  const Sprite second = add_sprite(kSecondSprite, 60, 60);
  const Sprite walker = add_sprite(kWalker, 100, 100);
  // Three pixels are less than one step, so the walk ends in the first update and the callback
  // deletes the walker's successor while the list is being walked.
  follow(walker, {{0, 0}, {103, 100}});
  game_call<GameFn::sprite_path_set_callback>(kWalker, 0u, guest_address_of(kWalkEndCallback));
  on_walk_end_ = [](std::uint32_t) { delete_and_free(kSecondSprite); };
  EXPECT_EQ(update(), 1u);
  EXPECT_TRUE(untouched_since_freed(kSecondSprite));
  EXPECT_EQ(script_steps_of(kWalker), 2u) << "the walk began again at the head";
  // The third sprite is stepped once, because the walk began again before it got that far.
  EXPECT_EQ(script_steps_of(kThirdSprite), 1u);
  EXPECT_EQ(last.control().right().get(), 50 + 19);
  // The changed flag outlives the update that answered 1; the next one, which meets no change,
  // clears it.
  EXPECT_EQ(rd32(kSpriteListChanged), 1u);
  EXPECT_EQ(update(), 0u);
  EXPECT_EQ(rd32(kSpriteListChanged), 0u);
  (void)second;
}

TEST_F(SceneUpdate, AScriptStepThatDeletesItsSpriteOrItsSuccessorNeverLetsTheWalkVisitIt) {
  for (const std::uint32_t deleted : {kWalker, kSecondSprite}) {
    SCOPED_TRACE(deleted);
    SetUp();
    add_sprite(kThirdSprite, 50, 50);
    add_sprite(kSecondSprite, 60, 60);
    add_sprite(kWalker, 100, 100);
    on_script_step_ = [deleted](std::uint32_t sprite) {
      // After the restart the walker is stepped again, so the deletion has to be guarded. The
      // product is 0xCCCCCCCC, the freed pattern in all four bytes, which tells a record that is
      // already deleted from a live one.
      if (sprite == kWalker && rd32(deleted + 56) != kFreedSpritePattern * 0x01010101u)
        delete_and_free(deleted);
    };
    // Taken before the update so that only this round's steps are compared.
    const std::size_t last_steps = script_steps_of(kThirdSprite);
    EXPECT_EQ(update(), 1u);
    EXPECT_TRUE(untouched_since_freed(deleted));
    EXPECT_EQ(script_steps_of(kThirdSprite) - last_steps, 1u);
    TearDown();
  }
}

TEST_F(SceneUpdate, ANestedUpdateLeavesTheRestartToTheOuterOne) {
  add_sprite(kSecondSprite, 60, 60);
  add_sprite(kWalker, 100, 100);
  std::vector<std::uint32_t> nested_results;
  std::vector<std::uint32_t> running_in_nested;
  bool entered = false;
  on_script_step_ = [&](std::uint32_t sprite) {
    // `entered` is set before the nested call; without it the walker's step inside that update
    // would start another one without end.
    if (sprite != kWalker || entered) return;
    entered = true;
    nested_results.push_back(update());
    running_in_nested.push_back(rd32(kSceneUpdateRunning));
  };
  // Both updates answer 1 although no sprite was deleted: the nested walk alone counts as a change
  // to the list for the outer one.
  EXPECT_EQ(update(), 1u);
  EXPECT_EQ(nested_results, std::vector<std::uint32_t>{1});
  EXPECT_EQ(running_in_nested, std::vector<std::uint32_t>{1}) << "the nested call keeps it set";
  EXPECT_EQ(rd32(kSceneUpdateRunning), 0u);
  EXPECT_EQ(script_steps_of(kSecondSprite), 2u)
      << "once in the nested walk, once in the outer one, which began again";
  // The outer walk's first step, the step in the nested walk and the one after the restart.
  EXPECT_EQ(script_steps_of(kWalker), 3u);
}

TEST_F(SceneUpdate, ShiftingTheTimersMovesEveryNextStepTimeBack) {
  const Sprite first = add_sprite(kWalker, 0, 0);
  const Sprite second = add_sprite(kSecondSprite, 0, 0);
  first.next_step_time().set(500);
  // -0x7FFFFFFF less 200 falls below the 32-bit range and comes round to 0x7FFFFF39. The shift by
  // 0 before it must leave the times alone.
  second.next_step_time().set(-0x7FFFFFFF);
  game_call<GameFn::sprites_shift_timers>(kSpriteModuleContext, 0);
  EXPECT_EQ(first.next_step_time().get(), 500);
  game_call<GameFn::sprites_shift_timers>(kSpriteModuleContext, 200);
  EXPECT_EQ(first.next_step_time().get(), 300);
  EXPECT_EQ(second.next_step_time().get(), 0x7FFFFF39) << "the clock's arithmetic wraps";
}

TEST_F(SceneUpdate, WaitingForAScriptsEndRunsDialogPassesAndTheFlushUntilItEnds) {
  const Sprite s = add_sprite(kWalker, 0, 0);
  int passes = 0;
  on_dialog_pass_ = [&] {
    // The flag is set inside the third pass, and the flush of that pass still follows, so three
    // full pairs are expected.
    if (++passes == 3) s.set_flags(Sprite::kScriptEnded);
  };
  game_call<GameFn::sprite_wait_script_end>(kSpriteModuleContext, kWalker);
  const std::vector<RecordedCall> pass = {{GameFn::run_modal_dialog, {}},
                                          {GameFn::rt_hook_hr_flush, {}}};
  std::vector<RecordedCall> calls;
  // The dialog's first two arguments are checked here and all arguments then dropped, so that the
  // comparison below is about the order of calls alone.
  for (const RecordedCall& call : neighbour_calls()) {
    if (call.function == GameFn::run_modal_dialog) {
      EXPECT_EQ(std::vector<std::uint32_t>(call.arguments.begin(), call.arguments.begin() + 2),
                (std::vector<std::uint32_t>{kScreenRoot, 9}));
    }
    calls.push_back({call.function, {}});
  }
  EXPECT_EQ(calls,
            (std::vector<RecordedCall>{pass[0], pass[1], pass[0], pass[1], pass[0], pass[1]}))
      << "the flush reaches the runtime's replacement, never the game's own body directly";

  game_call<GameFn::sprite_wait_script_end>(kSpriteModuleContext, kWalker);
  EXPECT_EQ(passes, 3) << "an ended script returns at once";
}

// The runtime's replacement as bound, which goes on into the game's own
// function.
using GamesOwnFlush = WorldTest;

// Uses the plain world fixture because `SceneTest` fakes the flush replacement; here the real one
// runs and must reach `flush_dirty_rows` exactly once.
TEST_F(GamesOwnFlush, BehindTheNamedEntryItFlushesTheDirtyRows) {
  fake_neighbour(GameFn::flush_dirty_rows);
  game_call_named_entry<GameFn::N_hr_flush>();
  EXPECT_EQ(calls_of(GameFn::flush_dirty_rows).size(), 1u);
}

}  // namespace
