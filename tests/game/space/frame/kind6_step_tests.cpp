/*
 * Checks ship_kind6_step, which turns its ship on a clock schedule and, when the player's ship is
 * near enough, plays a movie and sets that ship down beside it at rest. The fixture gives the
 * reach, the offset and the clock known values and fakes the functions the transfer calls, so
 * their recorded order and arguments can be compared. What the step writes itself is read back
 * from the ship records and guest memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/movies_option.h"
#include "game/screen/frame_globals.h"
#include "game/space/frame/kind6_step.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

constexpr std::int32_t kKind6Now = 70000;
constexpr double kReach = 500.0;
constexpr float kOffset = 250.0f;
constexpr std::int32_t kScreenWidth = 640;
constexpr std::int32_t kScreenRows = 480;

// All of these are faked, so a transfer neither plays, fades nor sleeps here and leaves only a
// list of calls.
constexpr GameFn kTransferNeighbours[] = {
    GameFn::fade_sound_and_palette, GameFn::movie_catalogue_name_of,
    GameFn::N_movie_play,           GameFn::sleep,
    GameFn::space_screen_fade_reset, GameFn::apply_palette,
    GameFn::mark_rect_dirty,        GameFn::ship_set_system_levels,
    GameFn::camera_force_shot,
};

class Kind6Step : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (const GameFn function : kTransferNeighbours) fake_neighbour(function);
    kTransferDistance.set(kReach);
    kTransferOffset.set(kOffset);
    wr32(kScreenPitch, kScreenWidth);
    wr32(kScreenHeight, kScreenRows);
    set_game_clock(kKind6Now);
    player_ = add_ship({.kind = kPlayerShipKind, .position = {0.0f, 0.0f, 0.0f}});
    // About 3000 units from the player's ship, well outside the reach, so no transfer happens
    // until a test moves the player.
    carrier_ = add_ship({.kind = kTransferShipKind, .position = {3000.0f, 40.0f, -60.0f}});
  }

  void step() {
    clear_neighbour_calls();
    game_call<GameFn::ship_kind6_step>(carrier_.address());
  }
  // camera_force_shot is the last call of a transfer and is absent from a step without one, so it
  // serves as the sign that the player was carried.
  bool carried() const { return !calls_of(GameFn::camera_force_shot).empty(); }
  void move_player_to(Vec3fValue position) { player_.position().set(position); }
  // The player's ship in full flight, every field the transfer clears set.
  void set_player_in_motion() {
    for (std::uint32_t i = 0; i < 3; ++i) {
      player_.motion_word(i).set(7);
      player_.angles().angle(i).set(1000 + i);
    }
    // A word addressed by its byte offset in the ship record; the transfer has to clear it along
    // with the motion words.
    wr32(player_.address() + 364, 9);
    player_.has_camera_point().set(1);
    // Fills the whole trail with a value other than 0, so that cleared bytes can be told from
    // bytes left alone.
    std::memset(guest_ptr(player_.trail(0).address()), 0x5A,
                ShipTrailEntry::kBytes * ShipRecord::kTrailEntries);
  }

  ShipRecord player_{0};
  ShipRecord carrier_{0};
};

TEST_F(Kind6Step, StepsAtMostOncePerEighteenClockUnits) {
  carrier_.angles().angle(0).set(100);
  step();
  // The next step is due 18 units after the clock of this one, and each step adds 16 to the first
  // angle: 100, 116, 132.
  EXPECT_EQ(carrier_.kind6_next_step().get(), kKind6Now + 18);
  EXPECT_EQ(carrier_.angles().angle(0).get(), 116u);
  // Only 60 units from the kind-6 ship, so from here the clock alone holds the transfer back.
  move_player_to({3000.0f, 40.0f, 0.0f});
  set_game_clock(kKind6Now + 17);
  step();
  EXPECT_EQ(carrier_.angles().angle(0).get(), 116u) << "no turn between steps";
  EXPECT_FALSE(carried()) << "no distance test between steps";
  // The step runs at the due time itself, not one unit later.
  set_game_clock(kKind6Now + 18);
  step();
  EXPECT_EQ(carrier_.angles().angle(0).get(), 132u);
  EXPECT_EQ(carrier_.kind6_next_step().get(), kKind6Now + 36);
  EXPECT_TRUE(carried());
}

TEST_F(Kind6Step, OnlyAPlayerStrictlyWithinReachAndNotRemovedIsCarried) {
  struct Case {
    const char* what;
    Vec3fValue player;
    std::int32_t removed;
    bool carried;
  };
  const Case cases[] = {
      {"far away", {0.0f, 0.0f, 0.0f}, 0, false},
      {"close", {3000.0f, 40.0f, 0.0f}, 0, true},
      {"exactly at the distance", {3000.0f, 540.0f, -60.0f}, 0, false},
      {"just inside", {3000.0f, 539.0f, -60.0f}, 0, true},
      {"close but removed", {3000.0f, 40.0f, 0.0f}, 1, false},
  };
  for (const Case& c : cases) {
    // The clock stands still in this loop, so without the reset the step of the first case would
    // hold back the later ones until 70018.
    carrier_.kind6_next_step().set(0);
    move_player_to(c.player);
    player_.removed().set(c.removed);
    // The kind-6 ship is at (3000, 40, -60): a player at y 540 is exactly 500 away and stays, at y
    // 539 it is 499 away and is carried.
    step();
    EXPECT_EQ(carried(), c.carried) << c.what;
    EXPECT_EQ(calls_of(GameFn::N_movie_play).size(), c.carried ? 1u : 0u) << c.what;
  }
}

TEST_F(Kind6Step, TheCarriedShipStandsBesideTheKind6ShipAtRestWithItsTrailCleared) {
  // Within reach at about 123 units, and different from the expected place in all three
  // coordinates, so each of them must have been written.
  move_player_to({3100.0f, 0.0f, 0.0f});
  set_player_in_motion();
  step();
  EXPECT_EQ(player_.position().get(), (Vec3fValue{3000.0f + kOffset, 40.0f, -60.0f}));
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(player_.motion_word(i).get(), 0) << i;
    EXPECT_EQ(player_.angles().angle(i).get(), 0u) << i;
  }
  EXPECT_EQ(rd32(player_.address() + 364), 0u);
  EXPECT_EQ(player_.has_camera_point().get(), 0);
  const std::uint32_t trail = player_.trail(0).address();
  // The clearing covers the first 720 bytes only; the fill value must survive from byte 720 on.
  for (std::uint32_t i = 0; i < 720; ++i) ASSERT_EQ(rd8(trail + i), 0) << i;
  EXPECT_EQ(rd8(trail + 720), 0x5A) << "the trail's last entry is left";
  EXPECT_EQ(calls_of(GameFn::camera_force_shot)[0].arguments[0], player_.address());
  EXPECT_EQ(calls_of(GameFn::camera_force_shot)[0].arguments[1], 0u);
  EXPECT_EQ(calls_taking({{GameFn::ship_set_system_levels, 3}})[0].arguments,
            (std::vector<std::uint32_t>{0, static_cast<std::uint32_t>(kAllSystemCategories), 1}));
  // The corners are inclusive, so a 640 x 480 screen is marked from (0, 0) to (639, 479).
  EXPECT_EQ(calls_taking({{GameFn::mark_rect_dirty, 4}})[0].arguments,
            (std::vector<std::uint32_t>{0, 0, kScreenWidth - 1, kScreenRows - 1}));
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
}

TEST_F(Kind6Step, TheTransferPlaysMovie19AndPausesOnlyWhenMoviesAreOff) {
  for (const std::uint8_t option : {std::uint8_t{0}, std::uint8_t{1}}) {
    kMoviesOption.set(option);
    carrier_.kind6_next_step().set(0);
    // The transfer of the pass before moved the player's ship, so it is put back to the same place
    // for each option.
    move_player_to({3000.0f, 40.0f, 0.0f});
    step();
    std::vector<GameFn> order;
    for (const NeighbourCall& call : neighbour_calls()) order.push_back(call.function);
    std::vector<GameFn> expected = {GameFn::fade_sound_and_palette, GameFn::movie_catalogue_name_of,
                                    GameFn::N_movie_play};
    // The movie call is made with either option; the sleep follows it only with option 0.
    if (option == 0) expected.push_back(GameFn::sleep);
    expected.insert(expected.end(),
                    {GameFn::space_screen_fade_reset, GameFn::apply_palette,
                     GameFn::mark_rect_dirty, GameFn::ship_set_system_levels,
                     GameFn::camera_force_shot});
    EXPECT_EQ(order, expected) << int{option};
    EXPECT_EQ(calls_of(GameFn::fade_sound_and_palette)[0].arguments[0], 2u);
    EXPECT_EQ(calls_of(GameFn::fade_sound_and_palette)[0].arguments[1], 2u);
    const NeighbourCall name_of = calls_of(GameFn::movie_catalogue_name_of)[0];
    EXPECT_EQ(name_of.arguments[0], 19u);
    // The word given to the name lookup as its second argument must be the one the movie call
    // receives.
    EXPECT_EQ(calls_of(GameFn::N_movie_play)[0].arguments[0], name_of.arguments[1]);
    if (option == 0) {
      EXPECT_EQ(calls_of(GameFn::sleep)[0].arguments[0], 3u);
    }
  }
}

}  // namespace
