/*
 * Checks how the space mode serves a request that a script has left in memory as a code, an object
 * and two words. The fixture plants the table through which codes 7 to 16 find their bodies,
 * replaces the neighbouring routines with recording fakes, and sets up a location and the player's
 * ship. A test writes a request, serves it once or more, and compares the answer, the order of the
 * recorded calls and what is left of the request. Planting comes before serving, since the
 * dispatch reads the table from guest memory. The hold on the panel lock runs through the tests:
 * it starts at 1, must be 0 while a panel routine runs, and must be 1 again afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// Guest address of the table, one word for each code. Code 10, for example, is entry 3 and is read
// from 0x476F64 + 12.
constexpr std::uint32_t kBodyTable = 0x476F64;
// The bodies in the order the test plants them: code 7 + index.
constexpr std::array<std::uint32_t, 10> kBodies = {0x476D27, 0x476DE6, 0x476E4B, 0x476E60,
                                                   0x476E6A, 0x476E94, 0x476EB1, 0x476EB6,
                                                   0x476EDD, 0x476F5C};
constexpr std::int8_t kRunScreen = 7;
constexpr std::int8_t kLeaveSpace = 13;
// The code is stored as a signed byte, so this is -1 in memory and 255 once code() has made it
// unsigned.
constexpr std::uint8_t kNone = 255;
// Differs from the -1 that clearing writes, so a request that was kept can be told from one that
// was cleared.
constexpr std::int32_t kRequestObject = 0x30501;

// Fixture for one request at a time. The request lives in global cells, and a test that serves
// several in a loop has to write it anew and drop the recorded calls for each round.
class SubscreenRequests : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (std::uint32_t i = 0; i < kBodies.size(); ++i) wr32(kBodyTable + 4 * i, kBodies[i]);
    for (const GameFn neighbour :
         {GameFn::space_lock_panels, GameFn::space_unlock_panels, GameFn::space_screen_fade_reset,
          GameFn::mode2_4_screen_run, GameFn::sound_play_effect, GameFn::fade_sound_and_palette,
          GameFn::clear_screen})
      fake_neighbour(neighbour);
    // The panel routines must find the hold released.
    for (const GameFn panel : {GameFn::space_lock_panels, GameFn::space_unlock_panels})
      fake_neighbour(panel, [](const NeighbourCall&) {
        // The hold is back at 1 when the request has been served, so its release can only be seen
        // from inside the call.
        EXPECT_EQ(kPanelLockHold.get(), 0);
        return 0u;
      });
    // A hold of 0 at the start would hide a body that forgets to release or restore it.
    kPanelLockHold.set(1);
    location_ = allocate(kLocationRecordBytes);
    wr32(kCurrentLocation, location_);
    // An ordinary location number; 0 or 95 together with scene 254 would make the space mode end.
    wr32(location_ + kLocationNumber, 12);
    player_ = add_ship({.kind = kPlayerShipKind});
  }

  static void request(std::int8_t code) {
    kScriptRequestObject.set(kRequestObject);
    kScriptRequestFirstWord.set(3);
    kScriptRequestSecondWord.set(4);
    kScriptRequestCode.set(code);
  }

  // The answer is in the low byte; the rest of the result is dropped. It is 1 after the screen has
  // run and 0 otherwise.
  static std::uint8_t serve() {
    return static_cast<std::uint8_t>(game_call<GameFn::space_run_subscreen_request>());
  }

  static std::uint8_t code() { return static_cast<std::uint8_t>(kScriptRequestCode.get()); }

  static void expect_no_request() {
    EXPECT_EQ(code(), kNone);
    EXPECT_EQ(kScriptRequestObject.get(), -1);
    EXPECT_EQ(kScriptRequestFirstWord.get(), -1);
    EXPECT_EQ(kScriptRequestSecondWord.get(), -1);
  }

  std::vector<GameFn> called() const {
    std::vector<GameFn> functions;
    for (const NeighbourCall& call : neighbour_calls()) functions.push_back(call.function);
    return functions;
  }

  // The screen of code 7: each pass runs `pass`, counted from 1.
  void screen_does(std::function<void(int)> pass) {
    // The lambda keeps its own copy of pass, because it is called long after this function has
    // returned.
    fake_neighbour(GameFn::mode2_4_screen_run, [this, pass](const NeighbourCall&) {
      pass(++screen_passes_);
      return 0u;
    });
  }

  std::uint32_t location_ = 0;
  ShipRecord player_{0};
  int screen_passes_ = 0;
};

// Scene 254 with number 95 or 0 means that the ship has left. Number 94, or scene 253, changes
// nothing. No script request is pending here, so the location alone decides.
TEST_F(SubscreenRequests, ALocationThatStandsForHavingLeftEndsTheSpaceMode) {
  struct Case {
    std::int32_t mode, number;
    bool leaves;
  };
  const Case cases[] = {{254, 95, true}, {254, 0, true}, {254, 94, false}, {253, 95, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.number);
    wr32(location_ + kLocationScene, static_cast<std::uint32_t>(c.mode));
    wr32(location_ + kLocationNumber, static_cast<std::uint32_t>(c.number));
    wr32(location_ + kLocationArrivalVariant, 3);
    SpaceFrameState::leave.set(0);
    kSpaceNextMode.set(7);
    kScriptRequestCode.set(static_cast<std::int8_t>(kNone));
    clear_neighbour_calls();

    EXPECT_EQ(serve(), 0);
    EXPECT_EQ(called(), c.leaves ? std::vector<GameFn>{GameFn::space_unlock_panels}
                                 : std::vector<GameFn>{});
    EXPECT_EQ(SpaceFrameState::leave.get(), c.leaves ? 1 : 0);
    // The next mode carries the arrival variant above the low byte: variant 3 gives 3 * 256 + 254
    // = 1022. Otherwise the 7 planted above stays.
    EXPECT_EQ(kSpaceNextMode.get(), c.leaves ? 3 * 256 + 254 : 7);
    EXPECT_EQ(kPanelLockHold.get(), 1);
  }
}

// The codes 6 and 17 lie directly on either side of the table, so they catch a bound that is off
// by one; 0 and -2 lie further below.
TEST_F(SubscreenRequests, CodesOutsideTheTableAreClearedAndDoNothingElse) {
  for (const std::int8_t outside : {std::int8_t{17}, std::int8_t{6}, std::int8_t{0},
                                    std::int8_t{-2}}) {
    SCOPED_TRACE(static_cast<int>(outside));
    request(outside);
    // Needs a value other than -1, as the clearing must reset this cell along with the request.
    kSpaceSceneToStart.set(5);
    EXPECT_EQ(serve(), 0);
    expect_no_request();
    EXPECT_EQ(kSpaceSceneToStart.get(), -1);
    EXPECT_EQ(neighbour_calls(), std::vector<NeighbourCall>{});
    EXPECT_EQ(SpaceFrameState::leave.get(), 0);
  }
}

// The request is neither served nor cleared while the ship is destroyed, so it stays pending for a
// later call.
TEST_F(SubscreenRequests, TheScreenWaitsWhileThePlayersShipIsDestroyed) {
  player_.flags().set(kShipDestroyed);
  request(kRunScreen);
  EXPECT_EQ(serve(), 0);
  EXPECT_EQ(code(), 7);
  EXPECT_EQ(neighbour_calls(), std::vector<NeighbourCall>{});
}

// The screen changes the code to 13 during its first pass, and leaving is carried out in the same
// call. The fade is reset first, then the panels are unlocked, and the screen is cleared only
// after sound and palette have faded.
TEST_F(SubscreenRequests, AScreenThatRequestsLeavingEndsTheSpaceModeAtOnce) {
  request(kRunScreen);
  screen_does([](int) { kScriptRequestCode.set(kLeaveSpace); });
  kSpaceNextMode.set(7);

  EXPECT_EQ(serve(), 1);
  EXPECT_EQ(called(), (std::vector<GameFn>{GameFn::mode2_4_screen_run,
                                           GameFn::space_screen_fade_reset,
                                           GameFn::space_unlock_panels,
                                           GameFn::fade_sound_and_palette, GameFn::clear_screen}));
  const NeighbourCall screen = calls_of(GameFn::mode2_4_screen_run).at(0);
  EXPECT_EQ(screen.arguments[0], 1u);
  EXPECT_EQ(screen.arguments[1], static_cast<std::uint32_t>(kRequestObject));
  const NeighbourCall fade = calls_of(GameFn::fade_sound_and_palette).at(0);
  EXPECT_EQ((std::vector<std::uint32_t>{fade.arguments[0], fade.arguments[1]}),
            (std::vector<std::uint32_t>{2, 2}));
  EXPECT_EQ(calls_of(GameFn::clear_screen).at(0).arguments[0] & 0xFF, 0u);
  expect_no_request();
  EXPECT_EQ(SpaceFrameState::leave.get(), 1);
  // Leaving by request goes to mode 0, which replaces the 7 set before serving.
  EXPECT_EQ(kSpaceNextMode.get(), 0);
  EXPECT_EQ(kPanelLockHold.get(), 1);
}

// The screen is run again until the leave flag is set or the code is no longer 7. A new code, 10
// in the second case, is left pending, not served in the same call, and the fade is reset once,
// after the last pass.
TEST_F(SubscreenRequests, TheScreenRunsUntilTheRequestChangesOrTheLoopIsLeft) {
  struct Case {
    const char* name;
    std::function<void(int)> pass;
    int passes;
    std::uint8_t left_code;
  };
  const Case cases[] = {
      {"leave flag", [](int n) { if (n == 2) SpaceFrameState::leave.set(1); }, 2, 7},
      {"new request", [](int n) { if (n == 3) kScriptRequestCode.set(10); }, 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    request(kRunScreen);
    SpaceFrameState::leave.set(0);
    // The count belongs to the fixture and would otherwise run on from the case before.
    screen_passes_ = 0;
    screen_does(c.pass);
    clear_neighbour_calls();

    EXPECT_EQ(serve(), 1);
    EXPECT_EQ(screen_passes_, c.passes);
    EXPECT_EQ(code(), c.left_code);
    EXPECT_EQ(calls_of(GameFn::space_screen_fade_reset).size(), 1u);
    EXPECT_EQ(neighbour_calls().back().function, GameFn::space_screen_fade_reset);
  }
}

// The location is tested after a pass of the screen too, so scripts that change it there end the
// space mode without another pass. The code stays 7, unlike when leaving is requested.
TEST_F(SubscreenRequests, TheScreenEndsTheSpaceModeWhenItsScriptsLeaveForTheLeftLocation) {
  request(kRunScreen);
  screen_does([this](int) {
    wr32(location_ + kLocationScene, 254);
    wr32(location_ + kLocationNumber, 95);
  });
  EXPECT_EQ(serve(), 1);
  EXPECT_EQ(screen_passes_, 1);
  EXPECT_EQ(SpaceFrameState::leave.get(), 1);
  // The arrival variant is 0 here, so the mode is 0 * 256 + 254.
  EXPECT_EQ(kSpaceNextMode.get(), 254);
  EXPECT_EQ(code(), 7);
}

// Codes 9 and 13 stay pending, the others clear the request. Code 13 does nothing when served from
// the table; its effect comes when a running screen requests it. Code 15 has a test of its own.
TEST_F(SubscreenRequests, EachOtherBodyDoesItsWorkAndAnswers0) {
  struct Case {
    std::int8_t code;
    std::vector<GameFn> calls;
    bool pending;
  };
  const Case cases[] = {
      {9, {GameFn::sound_play_effect}, true},
      {10, {}, false},
      {11, {GameFn::space_unlock_panels}, false},
      {12, {GameFn::space_unlock_panels}, false},
      {13, {}, true},
      {14, {GameFn::space_lock_panels}, false},
      {16, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    request(c.code);
    // Code 14 sets this cell, so it has to be reset for the cases that follow.
    kSpacePanelsLocked.set(0);
    clear_neighbour_calls();

    EXPECT_EQ(serve(), 0);
    EXPECT_EQ(called(), c.calls);
    if (c.pending) {
      EXPECT_EQ(code(), static_cast<std::uint8_t>(c.code));
      EXPECT_EQ(kScriptRequestObject.get(), kRequestObject);
    } else {
      expect_no_request();
    }
    EXPECT_EQ(kSpacePanelsLocked.get(), c.code == 14 ? 1 : 0);
    EXPECT_EQ(kPanelLockHold.get(), 1);
    EXPECT_EQ(SpaceFrameState::leave.get(), 0);
  }
}

// Code 9 does not clear its request, so each call plays effect 90 again until something replaces
// the code.
TEST_F(SubscreenRequests, TheAlarmSoundsEveryTimeTheRequestIsServed) {
  request(9);
  serve();
  serve();
  const std::vector<NeighbourCall> alarms = calls_of(GameFn::sound_play_effect);
  ASSERT_EQ(alarms.size(), 2u);
  EXPECT_EQ(alarms[0].arguments[0], 90u);
  EXPECT_EQ(alarms[0].arguments[1] & 0xFF, 1u);
}

TEST_F(SubscreenRequests, TheUnlockingBodyOfCode11CopiesTheFirstWordBeforeTheClear) {
  std::int32_t seen = 0;
  // Looks at the copied word at the moment the clear is called. If the clear came first, the word
  // would already be lost and -1 would be copied.
  fake_neighbour(GameFn::subscreen_request_clear, [&seen](const NeighbourCall&) {
    seen = kSpaceSceneToStart.get();
    return 0u;
  });
  request(11);
  // A negative value too large for a byte shows that the whole signed word is copied.
  kScriptRequestFirstWord.set(-300);
  serve();
  EXPECT_EQ(seen, -300);
}

// Six ships are spread around the clock in steps of 1455, with slot i due at 10000 + (3 - i) *
// 1455: slot 0 at 14365, slot 3 at 10000, slot 5 at 7090. Slot 2 is due at 500 already and keeps
// that time, but still uses up its step, so slot 3 does not move up to 11455.
TEST_F(SubscreenRequests, DestructionIsStaggeredOverTheShipsNotAlreadyDue) {
  for (int i = 0; i < 5; ++i) add_ship({.kind = 3});
  ShipRecord(ship_list().ship(2).get()).event_time().set(500);
  set_game_clock(10000);
  request(15);

  EXPECT_EQ(serve(), 0);
  const std::int32_t expected[] = {14365, 12910, 500, 10000, 8545, 7090};
  for (std::uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(ShipRecord(ship_list().ship(i).get()).event_time().get(), expected[i]) << i;
  EXPECT_EQ(called(), std::vector<GameFn>{GameFn::space_unlock_panels});
  expect_no_request();
}

// The dispatch goes by the address in the table, not by the code. Entry 3, for code 10, now names
// another game function, which is called in place of the body, and so the request is not cleared.
TEST_F(SubscreenRequests, AnEntryThatNamesNoBodyIsContinuedAtItsAddress) {
  fake_neighbour(GameFn::sound_play_effect_kind, 1);
  wr32(kBodyTable + 4 * 3, guest_address_of(GameFn::sound_play_effect_kind));
  request(10);
  serve();
  EXPECT_EQ(called(), std::vector<GameFn>{GameFn::sound_play_effect_kind});
  EXPECT_EQ(code(), 10);
}

}  // namespace
