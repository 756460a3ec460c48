// The walkers on foot, the door and the slide: the entry walk's last legs
// chosen by the table of the code's stores, the exit walk, the path end that
// stands the idle walkers and empties the vacated slots, the door that
// follows the walkers and waits for its sequence, and the slide paced by the
// game clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "game/binding/game_function.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/partyscreen/party_walkers.h"
#include "game/pictures/sprite_path.h"
#include "game/records/game_clock.h"
#include "game/records/sprite_record.h"
#include "game/shell/small_routines.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/partyscreen/party_screen_test.h"

namespace {

// Guest addresses that the routines under test use themselves: two paths whose points are 16 bytes
// apart, and a table with one 4-byte code address per slot. The sprites, the door and the sounds
// below are addresses chosen by the tests.
constexpr std::uint32_t kEntryPath = 0x560FEC;
constexpr std::uint32_t kExitPath = 0x56104C;
constexpr std::uint32_t kApproachTable = 0x466A60;
constexpr std::uint32_t kWalkerSprites = 0x00C00000;
constexpr std::uint32_t kDoor = 0x00C10000;
constexpr std::uint32_t kOpenSound = 0x00C20000;
constexpr std::uint32_t kCloseSound = 0x00C20100;

SpritePathPoint entry_point(std::uint32_t k) { return SpritePathPoint(kEntryPath + 16 * k); }
SpritePathPoint exit_point(std::uint32_t k) { return SpritePathPoint(kExitPath + 16 * k); }
std::uint32_t walker_sprite(std::uint32_t s) { return kWalkerSprites + Sprite::kBytes * s; }

// Path following and walker removal are faked, so nothing moves by itself: a test says through
// `walking_` which sprites are under way and calls the path end when it wants it.
class PartyWalkers : public PartyScreenTest {
 protected:
  void SetUp() override {
    PartyScreenTest::SetUp();
    for (const GameFn quiet : {GameFn::sprite_follow_path, GameFn::sprite_path_set_callback,
                               GameFn::mode1_remove_walker, GameFn::sound_play})
      fake_neighbour(quiet);
    // A sprite walks while its address is a key of the map; the value stored with it is not looked
    // at.
    fake_neighbour(GameFn::sprite_is_walking, [this](const NeighbourCall& call) {
      return walking_.count(call.arguments[0]) != 0 ? 1u : 0u;
    });
    // The path end and the door both go through the slots, so all of them start without walker and
    // sprite, and a test sees just those it occupies.
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
      const Mode1Slot slot = PartyState::slot(s);
      slot.walker().set(Mode1Slot::kEmpty);
      slot.leaving_walker().set(Mode1Slot::kEmpty);
      slot.sprite().set(0);
    }
  }

  // Slot s holds walker `id` (kEmpty: a leaving one) with a sprite at x.
  void occupy(std::uint32_t s, std::int32_t id, std::int16_t x, bool walking) {
    const Mode1Slot slot = PartyState::slot(s);
    slot.walker().set(id);
    slot.sprite().set(walker_sprite(s));
    Sprite(walker_sprite(s)).x().set(x);
    // Sequence -1 lets a test tell a walker the routine left alone from one it made stand.
    Sprite(walker_sprite(s)).sequence().set(-1);
    // An earlier entry is not taken out, so a test that occupies a slot again with a standing
    // walker has to clear `walking_` first.
    if (walking) walking_.insert({walker_sprite(s), true});
  }

  std::map<std::uint32_t, bool> walking_;
};

TEST_F(PartyWalkers, TheTableOfTheCodesStoresChoosesTheEntryWalksLastLegs) {
  fake_neighbour(GameFn::mode1_door_open);
  struct Case {
    std::uint32_t slot, store;
    std::int16_t third, fourth, fifth;
  };
  // The first four cases pair each slot with a store of its own. The last two give slot 1 the
  // store of slot 0 and slot 0 that of slot 3, and the sequences follow the store, which shows
  // that the table decides and not the slot number.
  for (const Case& c :
       {Case{0, 0x4669E7, 0, 9, 9}, Case{1, 0x466A07, 3, 3, 3}, Case{2, 0x466A24, 0, 9, 9},
        Case{3, 0x466A41, 3, 3, 3}, Case{1, 0x4669E7, 0, 9, 9}, Case{0, 0x466A41, 3, 3, 3}}) {
    SCOPED_TRACE(c.store);
    clear_neighbour_calls();
    wr32(kApproachTable + 4 * c.slot, c.store);
    // The 77 is none of the expected sequences, so a leg left unwritten can't pass on the values
    // of the case before.
    for (std::uint32_t k = 3; k < 6; ++k) entry_point(k).walking_sequence().set(77);
    const Mode1Slot slot = PartyState::slot(c.slot);
    slot.stand_x().set(301);
    slot.stand_y().set(170);
    // Just the low byte reaches the path point: 0x1C0 arrives as 0xC0.
    slot.scale().set(0x1C0);
    slot.sprite().set(walker_sprite(c.slot));
    entry_point(0).x().set(12);
    entry_point(0).y().set(140);
    // With the stand at 301, 170 this fixes the point between them: x is (100 + 301) / 2 = 200
    // after truncation, y is (150 + 170) / 2 - 5 = 155.
    entry_point(3).x().set(100);
    entry_point(3).y().set(150);
    game_call<GameFn::mode1_walk_slot>(c.slot, 0x201u);  // only the low byte counts
    EXPECT_EQ(entry_point(3).walking_sequence().get(), c.third);
    EXPECT_EQ(entry_point(4).walking_sequence().get(), c.fourth);
    EXPECT_EQ(entry_point(5).walking_sequence().get(), c.fifth);
    EXPECT_EQ(entry_point(5).x().get(), 301);
    EXPECT_EQ(entry_point(5).y().get(), 170);
    EXPECT_EQ(entry_point(5).scale().get(), 0xC0);
    // Halfway, 5 pixels higher, truncated toward zero.
    EXPECT_EQ(entry_point(4).x().get(), 200);
    EXPECT_EQ(entry_point(4).y().get(), 155);
    const std::uint32_t sprite = walker_sprite(c.slot);
    // The sprite is put on the path's first point, 12, 140, before it is shown walking.
    EXPECT_EQ(Sprite(sprite).x().get(), 12);
    EXPECT_EQ(Sprite(sprite).y().get(), 140);
    EXPECT_TRUE(Sprite(sprite).has_flag(Sprite::kShown));
    // The calls are compared as one sequence because their order matters here: door first, then
    // the walk, then the callback at its end.
    std::vector<GameFn> order;
    for (const NeighbourCall& call :
         calls_among({GameFn::mode1_door_open, GameFn::sprite_follow_path,
                      GameFn::sprite_path_set_callback}))
      order.push_back(call.function);
    EXPECT_EQ(order, (std::vector<GameFn>{GameFn::mode1_door_open, GameFn::sprite_follow_path,
                                          GameFn::sprite_path_set_callback}));
    // The 6 covers points 0 to 5, the last of which is the slot's own stand.
    const std::vector<std::uint32_t> follow = calls_of(GameFn::sprite_follow_path).at(0).arguments;
    EXPECT_EQ((std::vector<std::uint32_t>(follow.begin(), follow.begin() + 4)),
              (std::vector<std::uint32_t>{sprite, 6, kEntryPath, 0}));
    // 0x4668F5 is the path-end routine that a later test calls directly by this address.
    const std::vector<std::uint32_t> callback =
        calls_of(GameFn::sprite_path_set_callback).at(0).arguments;
    EXPECT_EQ((std::vector<std::uint32_t>(callback.begin(), callback.begin() + 3)),
              (std::vector<std::uint32_t>{sprite, 0, 0x4668F5}));
  }
}

// The way out begins at the slot's stand, with the scale again cut to its low byte, 0x2A5 to 0xA5.
// The next point's sequence depends on the slot's parity, 9 for slots 1 and 3 and 3 for slots 0
// and 2. The routine doesn't open the door itself on this way.
TEST_F(PartyWalkers, ALeavingWalkerStartsFromItsSlotFacingBySlot) {
  fake_neighbour(GameFn::mode1_door_open);
  for (const std::uint32_t s : {0u, 1u, 2u, 3u}) {
    clear_neighbour_calls();
    const Mode1Slot slot = PartyState::slot(s);
    slot.stand_x().set(400 + static_cast<std::int32_t>(s));
    slot.stand_y().set(190);
    slot.scale().set(0x2A5);
    slot.sprite().set(walker_sprite(s));
    // 24 is the sequence the path end gives a standing walker, so the 0 expected below shows that
    // the routine resets it.
    Sprite(walker_sprite(s)).sequence().set(24);
    // The low byte of 0x100 is 0, which selects the exit walk although the whole word isn't 0.
    game_call<GameFn::mode1_walk_slot>(s, 0x100u);
    EXPECT_EQ(exit_point(0).x().get(), 400 + static_cast<std::int32_t>(s));
    EXPECT_EQ(exit_point(0).y().get(), 190);
    EXPECT_EQ(exit_point(0).scale().get(), 0xA5);
    EXPECT_EQ(exit_point(1).walking_sequence().get(), s % 2 == 1 ? 9 : 3);
    EXPECT_EQ(Sprite(walker_sprite(s)).sequence().get(), 0);
    EXPECT_EQ(Sprite(walker_sprite(s)).x().get(), 400 + static_cast<std::int32_t>(s));
    EXPECT_TRUE(calls_of(GameFn::mode1_door_open).empty());
    const std::vector<std::uint32_t> follow = calls_of(GameFn::sprite_follow_path).at(0).arguments;
    EXPECT_EQ((std::vector<std::uint32_t>(follow.begin(), follow.begin() + 3)),
              (std::vector<std::uint32_t>{walker_sprite(s), 4, kExitPath}));
    EXPECT_EQ(calls_of(GameFn::sprite_path_set_callback).at(0).arguments.at(2), 0x4668F5u);
  }
}

using PartyWalkersDeathTest = PartyWalkers;

TEST_F(PartyWalkersDeathTest, AnEntryWalkTableValueThatNamesNoStoreIsAJumpToUnknownCode) {
  PartyState::slot(2).sprite().set(walker_sprite(2));
  // Slot 2's entry is at 4 * 2 = 8 bytes into the table. 0x466A10 falls between two of the stores,
  // 0x466A07 and 0x466A24, and has to end the program with the target in the message instead of
  // picking the nearest leg.
  wr32(kApproachTable + 8, 0x466A10);
  EXPECT_EXIT(game_call<GameFn::mode1_walk_slot>(2, 1u), ::testing::ExitedWithCode(1),
              "jump to unknown code 00466a10 from 00466995");
}

// The four slots cover each pairing of present or leaving with stopped or walking. A stopped
// walker is made to stand with sequence 24, a stopped leaving one has its slot removed, and those
// still walking are left for a later path end.
TEST_F(PartyWalkers, ThePathEndStandsTheIdleWalkersAndEmptiesTheVacatedSlots) {
  occupy(0, 3, 300, false);  // just arrived
  // Starting from 5 makes the change to 24 visible.
  Sprite(walker_sprite(0)).sequence().set(5);
  occupy(1, 4, 320, true);                  // still walking in
  occupy(2, Mode1Slot::kEmpty, 90, false);  // left and stopped
  occupy(3, Mode1Slot::kEmpty, 90, true);   // still leaving
  game_call_address(0x4668F5, 0u);
  EXPECT_EQ(Sprite(walker_sprite(0)).sequence().get(), 24);
  EXPECT_EQ(Sprite(walker_sprite(1)).sequence().get(), -1);
  ASSERT_EQ(calls_of(GameFn::mode1_remove_walker).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::mode1_remove_walker)[0].arguments[0], 2u);
  // Slots without a sprite are skipped.
  clear_neighbour_calls();
  // The faked removal leaves the slot as it was, so its sprite is cleared by hand; without that
  // the second call would ask for the same removal again.
  PartyState::slot(2).sprite().set(0);
  game_call_address(0x4668F5, 0u);
  EXPECT_TRUE(calls_of(GameFn::mode1_remove_walker).empty());
}

// For a walker that has the slot the border lies between 147 and 148, walking or not. For a
// leaving one it lies between 197 and 198, and it has to be walking: stopped at 20 it no longer
// needs the door. The place is signed, so -5 counts as near.
TEST_F(PartyWalkers, TheDoorIsWantedOpenForAWalkerNearIt) {
  struct Case {
    std::int32_t id;
    std::int16_t x;
    bool walking;
    std::int32_t wanted;
  };
  for (const Case& c :
       {Case{7, 147, false, 1}, Case{7, 148, false, 3}, Case{7, 100, true, 1},
        Case{Mode1Slot::kEmpty, 197, true, 1}, Case{Mode1Slot::kEmpty, 198, true, 3},
        Case{Mode1Slot::kEmpty, 20, false, 3}, Case{7, -5, false, 1}}) {
    SCOPED_TRACE(c.x);
    // Entries of earlier cases would otherwise keep the sprite walking in the cases that need it
    // stopped.
    walking_.clear();
    occupy(1, c.id, c.x, c.walking);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode1_door_wanted>()), c.wanted);
  }
  // The slot still names walker 7 at -5, which wanted the door open a moment ago; without a sprite
  // it doesn't count.
  PartyState::slot(1).sprite().set(0);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::mode1_door_wanted>()), 3);
}

// The faked dialog loop is the only source of time here: `passes_` counts its runs, and both the
// end of the door's sequence and the end of the sound are derived from it, so the count at return
// tells what the door waited for.
class PartyDoor : public PartyWalkers {
 protected:
  void SetUp() override {
    PartyWalkers::SetUp();
    PartyState::door_sprite.set(kDoor);
    Sprite(kDoor).sequence().set(3);
    PartyState::sound(1).entry().set(kOpenSound);
    PartyState::sound(2).entry().set(kCloseSound);
    // The odd volume shows the rounding: the door's sound is played at half, 101 / 2 = 50.
    wr32(kSoundVolume, 101);
    for (const GameFn quiet : {GameFn::N_hr_flush, GameFn::sound_service, GameFn::mode1_scene_step})
      fake_neighbour(quiet);
    // The door's sequence is shown after three passes, the closing sound
    // ends after five.
    fake_neighbour(GameFn::run_modal_dialog, [this](const NeighbourCall&) {
      if (++passes_ == 3) Sprite(kDoor).set_flags(Sprite::kScriptEnded);
      return 0xFFFFFFFFu;
    });
    fake_neighbour(GameFn::sound_is_playing,
                   [this](const NeighbourCall&) { return passes_ < 5 ? 1u : 0u; });
    // Stands in for the base fixture's fake and also clears the ended flag. Without that the flag
    // set while opening would still be there when closing starts, and its sequence would seem over
    // at once.
    fake_neighbour(GameFn::sprite_set_sequence, [](const NeighbourCall& call) {
      Sprite(call.arguments[0]).sequence().set(static_cast<std::int32_t>(call.arguments[1]));
      Sprite(call.arguments[0]).clear_flags(Sprite::kScriptEnded);
      return 0u;
    });
  }

  int passes_ = 0;
};

// Opening returns after pass 3, when its sequence has ended, though the sound fake still reports
// playing. Closing returns after pass 5, because it waits for the sound too.
TEST_F(PartyDoor, EachChangeWaitsForItsSequenceAndTheClosingAlsoForItsSound) {
  PartyState::door_state.set(3);
  game_call<GameFn::mode1_door_open>();
  EXPECT_EQ(PartyState::door_state.get(), 1);
  EXPECT_EQ(Sprite(kDoor).sequence().get(), 1);
  EXPECT_EQ(passes_, 3);
  ASSERT_EQ(calls_of(GameFn::sound_play).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::sound_play)[0].arguments[0], kOpenSound);
  EXPECT_EQ(calls_of(GameFn::sound_play)[0].arguments[1], 50u);
  // Every pass runs the step without the door.
  for (const NeighbourCall& step : calls_of(GameFn::mode1_scene_step))
    EXPECT_EQ(step.arguments[0], 0u);
  EXPECT_EQ(calls_of(GameFn::mode1_scene_step).size(), 3u);
  EXPECT_EQ(calls_of(GameFn::sound_service).size(), 3u);

  // The fakes work from this count, so it starts again for the closing; clearing the calls makes
  // the closing sound the first one recorded.
  passes_ = 0;
  clear_neighbour_calls();
  game_call<GameFn::mode1_door_close>();
  EXPECT_EQ(PartyState::door_state.get(), 3);
  EXPECT_EQ(Sprite(kDoor).sequence().get(), 3);
  EXPECT_EQ(passes_, 5);
  EXPECT_EQ(calls_of(GameFn::sound_play).at(0).arguments[0], kCloseSound);
}

// State 1 is open and 3 is closed. With no pass run and neither sequence nor sound started, the
// early return comes before the wait.
TEST_F(PartyDoor, AskingForTheStateTheDoorHasDoesNothing) {
  PartyState::door_state.set(1);
  game_call<GameFn::mode1_door_open>();
  PartyState::door_state.set(3);
  game_call<GameFn::mode1_door_close>();
  EXPECT_EQ(PartyState::door_state.get(), 3);
  EXPECT_EQ(passes_, 0);
  EXPECT_TRUE(calls_among({GameFn::sprite_set_sequence, GameFn::sound_play}).empty());
}

}  // namespace
