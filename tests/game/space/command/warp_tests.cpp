// The two warps, reached as their callers reach them: through the runtime's
// replacements of the named entry points.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/code_word_flags.h"
#include "game/records/game_clock.h"
#include "game/shell/palette.h"
#include "game/records/location_record.h"
#include "game/starmap/database/journey_start.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/screen/world_screen_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/command/command_test.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kJumpPalette = 0x4FC4E6;
constexpr std::uint32_t kWorldPalette = 0x4FC582;
constexpr std::uint32_t kSpriteNames[] = {0x4FC511, 0x4FC532, 0x4FC552};
constexpr std::uint32_t kNearShipDistance = 0x4FC56A;
// A warp palette is 384 bytes long and is copied to this place, 384 bytes into the game's palette;
// the tests look for the copy here.
constexpr std::uint32_t kUpperPaletteHalf = kGamePalette + 384;

// The messages of a refused jump and of a refused warp out.
constexpr std::uint32_t kJumpRefused = 0x4FC48C;
constexpr std::uint32_t kFirstGroupWeak = 0x4FC4A0;
constexpr std::uint32_t kSecondGroupWeak = 0x4FC4C4;
constexpr std::uint32_t kLeaveRefused = 0x4FC56E;

// Both warps schedule these two sounds on a refusal. The jump does so before its messages, the
// warp out after its message.
const std::vector<NeighbourCall> kRefusedSounds = {
    {GameFn::sound_schedule_effect, {129, 291, 0}},
    {GameFn::sound_schedule_effect, {130, 582, 1}},
};

// What the faked angles_to_direction answers: a step along the heading.
constexpr Vec3fValue kDirectionStep{1.5F, -2.0F, 3.0F};

// Runs the two warps with their surroundings faked, so a test picks the system percentages, the
// clock's movement and the direction of the jump. warp_ready gives values that just let a jump
// pass, jump and leave call the entry points, and the recorded calls and guest memory show the
// result.
class Warp : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    for (const GameFn percentage : {GameFn::ship_pct_systems_32_34, GameFn::ship_pct_systems_27_31,
                                    GameFn::ship_pct_systems_17_19, GameFn::ship_pct_systems_15_16})
      fake_neighbour(percentage, [this, percentage](const RecordedCall&) {
        // Looked up at the time of the call, so a test can change a percentage after SetUp. One
        // that was never set reads as zero.
        return static_cast<std::uint32_t>(percentages_[percentage]);
      });
    for (const GameFn neighbour :
         {GameFn::sound_schedule_effect, GameFn::rt_hook_dbg_msg, GameFn::sound_play_effect,
          GameFn::fade_sound_and_palette, GameFn::clear_screen, GameFn::apply_palette,
          GameFn::apply_palette_resource, GameFn::mark_rect_dirty, GameFn::control_set_layer,
          GameFn::sprite_show, GameFn::rt_hook_hr_flush, GameFn::space_unlock_panels,
          GameFn::world_goto_destination, GameFn::mode7_unlock_panels, GameFn::mode9_unlock_panels})
      fake_neighbour(neighbour);
    // Writes the name into the caller's buffer and returns that buffer, so number 21 becomes
    // "MOVIE21".
    fake_neighbour(GameFn::movie_catalogue_name_of, [](const RecordedCall& call) {
      poke_text(call.arguments[1], "MOVIE" + std::to_string(call.arguments[0]));
      return call.arguments[1];
    });
    // Keeps the text of the name rather than its address, because the buffer may hold something
    // else by the time a test looks.
    fake_neighbour(GameFn::rt_hook_movie_play, [this](const RecordedCall& call) {
      movies_.push_back(peek_text(call.arguments[0]));
      return 0u;
    });
    // Hands back the block it was given, so the address in the recorded call is also the one the
    // jump goes on to use.
    fake_neighbour(GameFn::sprite_create,
                   [](const RecordedCall& call) { return call.arguments[0]; });
    fake_neighbour(GameFn::sprite_delete,
                   [](const RecordedCall& call) { return call.arguments[0]; });
    // Each pass of the dialog loop moves the clock by the next scripted
    // step, else by a third of the sprites' time.
    fake_neighbour(GameFn::run_modal_dialog, [this](const RecordedCall&) {
      // Three default steps make 873, the time the sprites are shown, so an unscripted jump ends
      // after three passes. Without a moving clock the wait would not end.
      std::int32_t step = 291;
      if (!dialog_steps_.empty()) {
        step = dialog_steps_.front();
        dialog_steps_.pop_front();
      }
      // The sum is unsigned and wraps, so a negative scripted step sets the clock back.
      set_game_clock(game_clock() + static_cast<std::uint32_t>(step));
      return 0u;
    });
    // Answers with a fixed step whatever the angles and length. Tests check the arguments and the
    // ship's new position separately, without trigonometry.
    fake_neighbour(GameFn::angles_to_direction, [](const RecordedCall& call) {
      Vec3f(call.arguments[0]).set(kDirectionStep);
      return 0u;
    });

    poke_text(kJumpPalette, "JUMP.PAL");
    poke_text(kWorldPalette, "WORLD.PAL");
    // The two palettes hold different bytes, 0x21 and 0x3F, so the copied half tells which one was
    // loaded.
    g_resource_blobs.blobs["JUMP.PAL"] = Bytes(384, 0x21);
    g_resource_blobs.blobs["WORLD.PAL"] = Bytes(384, 0x3F);
    wrf32(kNearShipDistance, 1000.0F);

    location_ = allocate(kLocationRecordBytes);
    // The warps hand the warp object to the current location and the warp out reads the position
    // in the world, so both records must exist beforehand.
    wr32(kCurrentLocation, location_);
    world_ = WorldDatabase(allocate(64));
    kWorldImage.set(world_.address());
    warp_ready(player_);
  }

  // The lowest values with which `ship` can jump.
  void warp_ready(const ShipRecord& ship) {
    // The first two percentages count for the player's jump and the last two for the jump of
    // another ship. The warp out also reads the last two, and 75 and 50 are its lowest passing
    // values.
    percentages_[GameFn::ship_pct_systems_32_34] = 25;
    percentages_[GameFn::ship_pct_systems_27_31] = 25;
    percentages_[GameFn::ship_pct_systems_17_19] = 75;
    percentages_[GameFn::ship_pct_systems_15_16] = 50;
    const ShipSystemSet systems(ship.systems().get());
    // 200 in each coil is enough for a jump but not for the warp out, which needs 750. A jump
    // drains both to zero, so a test that jumps again has to refill them.
    systems.system(27).value().set(200);
    systems.system(28).value().set(200);
  }

  static void jump(const ShipRecord& ship) {
    game_call_named_entry<GameFn::N_dbg_warp>(ship.address());
  }
  static void leave(const ShipRecord& ship) {
    game_call_named_entry<GameFn::N_dbg_warp2>(ship.address());
  }

  // Takes sounds and messages into one list, so their order relative to each other is checked too.
  std::vector<NeighbourCall> refusal_calls() const {
    return calls_taking({{GameFn::sound_schedule_effect, 3}, {GameFn::rt_hook_dbg_msg, 2}});
  }
  // The fade of sound and palette serves as the sign of a jump that went ahead; a refused one
  // doesn't get that far.
  bool jumped() const { return !calls_of(GameFn::fade_sound_and_palette).empty(); }

  std::map<GameFn, std::int32_t> percentages_;
  // Taken from the front, one for each pass of the dialog loop; once it is empty the default step
  // applies.
  std::deque<std::int32_t> dialog_steps_;
  std::vector<std::string> movies_;
  std::uint32_t location_ = 0;
  WorldDatabase world_{0};
};

// A jump needs at least 25 in both groups and 200 in both coils, a ship that isn't removed and a
// clear no-warp bit. A refusal reports itself first and then the weak groups.
TEST_F(Warp, TheJumpNeedsItsSystemsAndTellsThePlayerWhatIsMissing) {
  const struct {
    const char* name;
    std::int32_t p1, p2, coil_a, coil_b;
    std::int32_t removed = 0;
    std::uint32_t flags = 0;
    // What counts as weak in a message is more than what blocks a jump. 30 and 40 pass the limit
    // of 25 but are named when a coil is short, while 50 and 60 are not.
    std::vector<std::uint32_t> messages = {};
  } cases[] = {
      {"the lowest passing values", 25, 25, 200, 200},
      {"both groups weak, a coil short",
       30,
       40,
       199,
       200,
       0,
       0,
       {kJumpRefused, kFirstGroupWeak, kSecondGroupWeak}},
      {"the groups strong, a coil short", 50, 60, 200, 199, 0, 0, {kJumpRefused}},
      {"the first group short", 24, 60, 200, 200, 0, 0, {kJumpRefused, kFirstGroupWeak}},
      {"the second group short", 60, 24, 200, 200, 0, 0, {kJumpRefused, kSecondGroupWeak}},
      {"removed", 100, 100, 999, 999, 1, 0, {kJumpRefused}},
      {"the no-warp bit", 100, 100, 999, 999, 0, kShipNoWarp, {kJumpRefused}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    // Every value is set again for each case, since the first case jumps and drains the coils.
    percentages_[GameFn::ship_pct_systems_32_34] = c.p1;
    percentages_[GameFn::ship_pct_systems_27_31] = c.p2;
    player_systems().system(27).value().set(c.coil_a);
    player_systems().system(28).value().set(c.coil_b);
    player_.removed().set(c.removed);
    player_.flags().set(c.flags);

    jump(player_);

    std::vector<NeighbourCall> expected;
    // The sounds come before the messages. A case without messages expects neither, because its
    // jump goes ahead.
    if (!c.messages.empty()) expected = kRefusedSounds;
    for (const std::uint32_t message : c.messages)
      expected.push_back({GameFn::rt_hook_dbg_msg, {0, message}});
    EXPECT_EQ(refusal_calls(), expected);
    EXPECT_EQ(jumped(), c.messages.empty());
  }
}

TEST_F(Warp, ARefusedJumpOfAnotherShipOrInTheDebugWindowIsSilent) {
  const ShipRecord other = add_ship({.kind = 6});
  // Below the 25 a jump needs. Another ship is judged by this group and by systems 15 and 16, not
  // by the player's two groups.
  percentages_[GameFn::ship_pct_systems_17_19] = 10;
  jump(other);
  EXPECT_TRUE(refusal_calls().empty());
  EXPECT_EQ(calls_among({GameFn::ship_pct_systems_32_34, GameFn::ship_pct_systems_27_31}).size(),
            0u);
  // Both percentages are read although the first one alone already rules the jump out.
  EXPECT_EQ(calls_among({GameFn::ship_pct_systems_17_19, GameFn::ship_pct_systems_15_16}).size(),
            2u);

  arm_debug_window();
  // No handler pass has run to set a deadline, so one is put here to show that the refusal clears
  // it along with the armed flag.
  kCodeWordDeadline.set(5365);
  player_.removed().set(1);
  jump(player_);
  EXPECT_TRUE(refusal_calls().empty());
  EXPECT_EQ(kFirstCodeWordTyped.get(), 0u);
  EXPECT_EQ(kCodeWordDeadline.get(), 0);
}

// The length is 300 times the first percentage, 100 times the second and 30 times the sum of the
// coils, and a quarter more. For 25, 25, 200 and 200 that is 7500 + 2500 + 12000 = 22000, which
// gives 27500.
TEST_F(Warp, TheJumpGoesAheadByTheWarpPowerAndAQuarterAndDrainsTheWarpSystems) {
  // A ship of another kind with a set as large as the player's.
  const ShipRecord other = add_ship({.kind = 6});
  // The test fills and reads systems 25 to 34, so the other ship needs a set that reaches that
  // far.
  const ShipSystemSet large = make_system_set(6, ShipSystemSet::kPlayerSystems);
  other.systems().set(large.address());
  const struct {
    const char* name;
    ShipRecord ship;
    GameFn first, second;
    std::int32_t p1, p2, coil_a, coil_b;
    float length;
  } cases[] = {
      {"the lowest passing values", player_, GameFn::ship_pct_systems_32_34,
       GameFn::ship_pct_systems_27_31, 25, 25, 200, 200, 27500.0F},
      {"more", player_, GameFn::ship_pct_systems_32_34, GameFn::ship_pct_systems_27_31, 40, 30, 300,
       500, 48750.0F},
      {"another ship", other, GameFn::ship_pct_systems_17_19, GameFn::ship_pct_systems_15_16, 25,
       25, 200, 200, 27500.0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    percentages_[c.first] = c.p1;
    percentages_[c.second] = c.p2;
    const ShipSystemSet systems(c.ship.systems().get());
    // Fills the systems around the drained ones as well, so that draining too many would show.
    for (std::uint32_t id = 25; id < 35; ++id) systems.system(id).value().set(400);
    systems.system(27).value().set(c.coil_a);
    systems.system(28).value().set(c.coil_b);
    c.ship.position().set({100.0F, 200.0F, 300.0F});
    c.ship.angles().angle(0).set(0x1234);
    c.ship.angles().angle(1).set(0x0567);

    jump(c.ship);

    // The first argument is where the direction is to be written, an address the test can't know,
    // so it is taken from the call itself. The length travels as the raw bits of a float.
    EXPECT_EQ(calls_taking({{GameFn::angles_to_direction, 4}}).at(0).arguments,
              (std::vector<std::uint32_t>{calls_of(GameFn::angles_to_direction)[0].arguments[0],
                                          std::bit_cast<std::uint32_t>(c.length), 0x1234, 0x0567}));
    // The start plus kDirectionStep: 100 + 1.5, 200 - 2 and 300 + 3.
    EXPECT_EQ(c.ship.position().get(), (Vec3fValue{101.5F, 198.0F, 303.0F}));
    for (std::uint32_t id = 25; id < 35; ++id) {
      // Systems 27, 28 and 32 to 34 end at zero, and 25, 26 and 29 to 31 keep their 400. The same
      // ones are drained for another ship, although its percentages come from other systems.
      const bool drained = id == 27 || id == 28 || id >= 32;
      EXPECT_EQ(systems.system(id).value().get(), drained ? 0 : 400) << "system " << id;
    }
  }
}

// The movie's number is 21 plus a random draw. With 5 shown the draw is asked for with 4, so a
// draw of 4 gives MOVIE25 and a draw of 0 gives MOVIE21. With fewer than two shown, negative
// counts included, MOVIE21 plays without a draw.
TEST_F(Warp, TheDepartureMovieIsOneOfAsManyAsHaveBeenShown) {
  const struct {
    std::int8_t shown;
    std::vector<std::uint32_t> draws;
    std::string movie;
  } cases[] = {{0, {}, "MOVIE21"},  {1, {}, "MOVIE21"},  {-3, {}, "MOVIE21"},
               {2, {1}, "MOVIE22"}, {5, {4}, "MOVIE25"}, {5, {0}, "MOVIE21"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shown));
    clear_neighbour_calls();
    movies_.clear();
    warp_ready(player_);
    kDepartureMoviesShown.set(c.shown);
    script_random_draws(c.draws);
    jump(player_);
    EXPECT_EQ(movies_, std::vector<std::string>{c.movie});
    std::vector<NeighbourCall> draws;
    // The argument is one less than the count, the highest draw the test scripts for it.
    if (!c.draws.empty())
      draws.push_back({GameFn::random_range, {static_cast<std::uint32_t>(c.shown - 1)}});
    EXPECT_EQ(calls_taking({{GameFn::random_range, 1}}), draws);
  }
}

// Each sprite is created, given its layer and shown before the next one is begun. The wait runs
// from 1000 to 1873, with one flush after each pass of the dialog loop, and then the sprites are
// deleted last to first.
TEST_F(Warp, TheSpritesShowUntilTheClockReachesTheirEndAndGoInReverse) {
  set_game_clock(1000);
  jump(player_);
  const std::vector<NeighbourCall> calls = calls_taking({{GameFn::sprite_create, 3},
                                                         {GameFn::control_set_layer, 2},
                                                         {GameFn::sprite_show, 1},
                                                         {GameFn::run_modal_dialog, 2},
                                                         {GameFn::rt_hook_hr_flush, 0},
                                                         {GameFn::sprite_delete, 2}});
  ASSERT_EQ(g_shell_fakes.allocs.size(), 3u);
  std::uint32_t blocks[3];
  std::vector<NeighbourCall> expected;
  for (std::uint32_t i = 0; i < 3; ++i) {
    // The block's address is known only from the call, so it is taken from there and then expected
    // in the calls that follow for the same sprite.
    blocks[i] = calls_of(GameFn::sprite_create)[i].arguments[0];
    EXPECT_EQ(g_shell_fakes.allocs[i].size, 184u);
    expected.push_back({GameFn::sprite_create, {blocks[i], kSpriteNames[i], 0}});
    // The first sprite gets a layer of its own, -2000, and the other two share -1500.
    expected.push_back({GameFn::control_set_layer,
                        {blocks[i], static_cast<std::uint32_t>(i == 0 ? -2000 : -1500)}});
    expected.push_back({GameFn::sprite_show, {blocks[i]}});
  }
  // 1291, 1582, 1873: the third pass reaches the end exactly.
  for (int pass = 0; pass < 3; ++pass) {
    expected.push_back({GameFn::run_modal_dialog, {0x58AA44, 0}});
    expected.push_back({GameFn::rt_hook_hr_flush, {}});
  }
  for (int i = 2; i >= 0; --i) expected.push_back({GameFn::sprite_delete, {blocks[i], 0}});
  EXPECT_EQ(calls, expected);
  // The faked sprite_delete only returns its block, so these releases are made by the jump, in the
  // same reverse order.
  EXPECT_EQ(g_shell_fakes.releases, (std::vector<std::uint32_t>{blocks[2], blocks[1], blocks[0]}));
}

// The end is fixed at 1000 + 873 = 1873 when the wait starts. 872 leads to 1872, one short, and
// the next step reaches it.
TEST_F(Warp, TheSpriteWaitEndsOnThePassThatFindsTheClockAtItsEnd) {
  const struct {
    const char* name;
    std::deque<std::int32_t> steps;
    std::size_t passes;
  } cases[] = {
      {"one unit short, then there", {872, 1}, 2},
      {"past it at once", {5000}, 1},
      {"the clock set back on the way", {500, -400, 700, 100}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    warp_ready(player_);
    set_game_clock(1000);
    dialog_steps_ = c.steps;
    jump(player_);
    EXPECT_EQ(calls_of(GameFn::run_modal_dialog).size(), c.passes);
    EXPECT_EQ(calls_of(GameFn::rt_hook_hr_flush).size(), c.passes);
  }
}

TEST_F(Warp, ASpriteWhoseBlockIsNotHadIsLeftOut) {
  int seen = 0;
  // Fails only the second request, so the middle sprite gets no block and the third is still made.
  g_shell_fakes.alloc_fails_for = [&](std::uint32_t) { return ++seen == 2; };
  jump(player_);
  // The hook is global and refers to the local counter, so it must be gone before the test
  // returns.
  g_shell_fakes.alloc_fails_for = nullptr;
  const auto created = calls_of(GameFn::sprite_create);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1].arguments[1], kSpriteNames[2]);
  EXPECT_EQ(calls_of(GameFn::sprite_show).size(), 2u);
  // Two releases, last to first, and none for the block that was not obtained.
  EXPECT_EQ(g_shell_fakes.releases,
            (std::vector<std::uint32_t>{created[1].arguments[0], created[0].arguments[0]}));
}

TEST_F(Warp, AfterTheJumpTheScreenIsRedrawnAndTheWarpObjectHandedToTheLocation) {
  ship_list().warp_object().set(0x00ABCDEF);
  // Set beforehand so that the zero expected after the jump shows a real change.
  kPanelLockHold.set(1);
  jump(player_);
  EXPECT_EQ(rd32(location_ + kLocationSecondActorRecord), 0x00ABCDEFu);
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  EXPECT_EQ(kSpaceSceneToStart.get(), -1);
  EXPECT_EQ(peek_bytes(kUpperPaletteHalf, 384), Bytes(384, 0x21));
  // After the jump two more palette resources are applied, in this order and with these second
  // arguments.
  EXPECT_EQ(calls_taking({{GameFn::apply_palette_resource, 2}}),
            (std::vector<NeighbourCall>{{GameFn::apply_palette_resource, {0x4FC4F3, 33}},
                                        {GameFn::apply_palette_resource, {0x4FC55F, 97}}}));
  EXPECT_EQ(kPanelLockHold.get(), 0) << "no ship near";
  EXPECT_EQ(calls_of(GameFn::space_unlock_panels).size(), 1u);
  EXPECT_TRUE(unreleased_blobs().empty());

  // Without a warp object the location keeps what it had: the 7 written here must survive the
  // second jump.
  ship_list().warp_object().set(0);
  wr32(location_ + kLocationSecondActorRecord, 7);
  warp_ready(player_);
  jump(player_);
  EXPECT_EQ(rd32(location_ + kLocationSecondActorRecord), 7u);
}

// The distance is measured after the jump, and only a ship strictly nearer than the limit counts:
// 999 keeps the panels locked, 1000 unlocks them.
TEST_F(Warp, AShipNearTheFirstKeepsThePanelsLocked) {
  const struct {
    const char* name;
    float distance;
    bool unlocks;
  } cases[] = {{"nearer than the limit", 999.0F, false}, {"at the limit", 1000.0F, true}};
  const ShipRecord other = add_ship({.kind = 6});
  // A further ship well beyond the limit, which must not keep the panels locked.
  add_ship({.kind = 7, .position = {5000.0F, 0, 0}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    warp_ready(player_);
    player_.position().set({0, 0, 0});
    // The player's ship jumps by kDirectionStep.
    other.position().set({1.5F, -2.0F + c.distance, 3.0F});
    jump(player_);
    EXPECT_EQ(calls_of(GameFn::space_unlock_panels).size(), c.unlocks ? 1u : 0u);
  }
}

TEST_F(Warp, TheNearnessTestWalksNoFurtherThanTheListsEightSlots) {
  // Seven ships and the player's own fill the eight slots, and all seven are far beyond the limit.
  for (std::uint8_t kind = 3; kind < 10; ++kind) add_ship({.kind = kind, .position = {9e5F, 0, 0}});
  // A record near the jump's end behind the first word past the slots.
  const ShipRecord beyond(allocate(ShipRecord::kBytes));
  // This is exactly where the player lands, so if the walk took the record for a ship the panels
  // would stay locked.
  beyond.position().set(kDirectionStep);
  ship_list().start_object().set(beyond.address());
  // A count of 9 would lead a walk that trusts it alone into the word after the slots.
  ship_list().count().set(9);
  player_.position().set({0, 0, 0});
  jump(player_);
  EXPECT_EQ(calls_of(GameFn::space_unlock_panels).size(), 1u);
}

// Both warps load their palette before writing to the game's palette. If the resource is missing,
// the game ends with code 1 and a message naming it, and the upper half keeps its 0x05 bytes.
TEST_F(Warp, AMissingWarpPaletteEndsTheGameBeforeAnyCopy) {
  const struct {
    const char* name;
    const char* resource;
    void (*warp)(const ShipRecord&);
  } cases[] = {{"the jump", "JUMP.PAL", &Warp::jump}, {"the warp out", "WORLD.PAL", &Warp::leave}};
  percentages_[GameFn::ship_pct_systems_17_19] = 75;
  // 750 in each coil is the warp out's limit and more than the jump asks for, so one set-up serves
  // both cases and neither warp is refused before it reaches its palette.
  player_systems().system(27).value().set(750);
  player_systems().system(28).value().set(750);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_resource_blobs.blobs.erase(c.resource);
    poke_bytes(kUpperPaletteHalf, Bytes(384, 0x05));
    g_service_fakes.fatals.clear();
    g_service_fakes.fatal_messages.clear();
    expect_game_end([&] { c.warp(player_); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(g_service_fakes.fatal_messages[0], std::string("Cannot load resource ") + c.resource);
    EXPECT_EQ(peek_bytes(kUpperPaletteHalf, 384), Bytes(384, 0x05));
  }
}

// Unlike the jump, the warp out is for the player's ship alone, and another ship is refused with
// sounds and a message. It needs 75 and 50 in its two groups, 750 in both coils and a scene that
// isn't locked.
TEST_F(Warp, TheWarpOutNeedsThePlayersShipItsSystemsAndAnUnlockedScene) {
  const ShipRecord other = add_ship({.kind = 6});
  const struct {
    const char* name;
    ShipRecord ship;
    std::int32_t locked = 0, removed = 0;
    std::uint32_t flags = 0;
    // The defaults just pass, so a refused case moves a single condition away from them: 74 for
    // 75, 49 for 50 or 749 for 750.
    std::int32_t p17 = 75, p15 = 50, coil_a = 750, coil_b = 750;
    bool leaves = false;
  } cases[] = {
      {"the lowest passing values", player_, 0, 0, 0, 75, 50, 750, 750, true},
      {"a locked scene", player_, 1},
      {"another ship", other},
      {"removed", player_, 0, 1},
      {"the no-warp bit", player_, 0, 0, kShipNoWarp},
      {"drive group at 74", player_, 0, 0, 0, 74},
      {"thrust group at 49", player_, 0, 0, 0, 75, 49},
      {"a coil at 749", player_, 0, 0, 0, 75, 50, 750, 749},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    kSpacePanelsLocked.set(c.locked);
    SpaceFrameState::leave.set(0);
    c.ship.removed().set(c.removed);
    c.ship.flags().set(c.flags);
    percentages_[GameFn::ship_pct_systems_17_19] = c.p17;
    percentages_[GameFn::ship_pct_systems_15_16] = c.p15;
    // The player's coils are filled even when another ship tries, so that case is refused for the
    // ship and not for its power.
    player_systems().system(27).value().set(c.coil_a);
    player_systems().system(28).value().set(c.coil_b);

    leave(c.ship);

    std::vector<NeighbourCall> refusal;
    if (!c.leaves) {
      // The message comes before the sounds here and carries the ship's scene index, where the
      // jump's messages carry 0.
      refusal.push_back({GameFn::rt_hook_dbg_msg,
                         {static_cast<std::uint32_t>(c.ship.scene_index().get()), kLeaveRefused}});
      refusal.insert(refusal.end(), kRefusedSounds.begin(), kRefusedSounds.end());
    }
    EXPECT_EQ(refusal_calls(), refusal);
    EXPECT_EQ(SpaceFrameState::leave.get(), c.leaves ? 1 : 0);
    c.ship.removed().set(0);
    c.ship.flags().set(0);
  }
}

TEST_F(Warp, TheWarpOutTakesTheNearerDestinationAndEndsTheSpaceScreens) {
  percentages_[GameFn::ship_pct_systems_17_19] = 75;
  // Filled once for the four cases, each of which leaves: the warp out doesn't drain the coils as
  // the jump does.
  player_systems().system(27).value().set(750);
  player_systems().system(28).value().set(750);
  ship_list().warp_object().set(0x00FEDCBA);
  const struct {
    const char* name;
    std::int32_t x, y, z;
    // Bit 0x04 asks for the panels of mode 7 to be unlocked and bit 0x01 for those of mode 9. With
    // both set mode 7 comes first, and the bits of 0x0A unlock neither.
    std::uint8_t screens;
    std::int32_t destination;
    std::vector<GameFn> unlocks;
  } cases[] = {
      {"at the first point", 38, 63, 25, 0x04, 0, {GameFn::mode7_unlock_panels}},
      {"at the second point", 3, 90, 110, 0x01, 1, {GameFn::mode9_unlock_panels}},
      // 19 squared units farther from the first point, the same as floats.
      {"as far from both as floats",
       22945,
       30000,
       2,
       0x05,
       0,
       {GameFn::mode7_unlock_panels, GameFn::mode9_unlock_panels}},
      {"near the second point", 4, 91, 109, 0x0A, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    world_.position(0).set(c.x);
    world_.position(1).set(c.y);
    world_.position(2).set(c.z);
    kSpaceScreenFlags.set(c.screens);
    // Starts the next mode and the pending mark at other values than the warp out leaves, so each
    // case shows them being written.
    kSpaceNextMode.set(7);
    kPlaceChangePending.set(0);

    leave(player_);

    EXPECT_EQ(calls_taking({{GameFn::world_goto_destination, 1}}),
              (std::vector<NeighbourCall>{
                  {GameFn::world_goto_destination, {static_cast<std::uint32_t>(c.destination)}}}));
    // Only the functions and their order are compared here, not their arguments.
    std::vector<GameFn> unlocked;
    for (const NeighbourCall& call :
         calls_among({GameFn::mode7_unlock_panels, GameFn::mode9_unlock_panels}))
      unlocked.push_back(call.function);
    EXPECT_EQ(unlocked, c.unlocks);
    EXPECT_EQ(rd32(location_ + kLocationSecondActorRecord), 0x00FEDCBAu);
    EXPECT_EQ(peek_bytes(kUpperPaletteHalf, 384), Bytes(384, 0x3F));
    EXPECT_EQ(kPlaceChangePending.get(), 1);
    EXPECT_EQ(kDestinationSpeed.get(), 730);
    EXPECT_EQ(kSpaceNextMode.get(), 260);
    EXPECT_EQ(SpaceFrameState::leave.get(), 1);
    EXPECT_EQ(kSpacePanelsLocked.get(), 0);
    EXPECT_TRUE(unreleased_blobs().empty());
  }
}

}  // namespace
