// Sprite paths: walks made from the caller's waypoints, stepped by scene
// updates that move sprites, checked on the sprite and its path after each
// update; the ends of walks, the scene mode that stops at objects, the scales
// of the walk areas, and paths replaced, refused and not allocated.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/sprite_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/scene_test.h"
#include "tests/game/support/heap_expectations.h"

namespace {

using SpritePaths = SceneTest;

// One walk: where the sprite stands and how it is shown, its waypoints, and
// the checks after each scene update.
struct WalkCase {
  const char* what;
  // The width sets the stride: 40 gives 5 pixels an update. The point is the middle of the
  // sprite's bottom edge, so half the width lies on each side of it.
  std::int16_t x, y, width;
  // In order, a waypoint gives x, y, sequence, key and scale. The point of the first is ignored,
  // since the walk starts at the sprite's own anchor; its scale does count as the start of the
  // first leg.
  std::vector<Waypoint> waypoints;
  // May be empty. It runs after the sprite is added and before the walk begins, so the walk starts
  // from what it sets.
  std::function<void(const Sprite&)> prepare;
  // Entry i is checked after update i + 1. The walk is updated as many times as there are entries,
  // so a case may stop watching before the walk ends.
  std::vector<std::function<void(const Sprite&)>> after_updates;
};

void expect_point(const Sprite& s, std::int16_t x, std::int16_t y) {
  EXPECT_EQ(s.x().get(), x);
  EXPECT_EQ(s.y().get(), y);
}

TEST_F(SpritePaths, WalksStrideAlongTheirLegsScaledByTheirPlace) {
  // The numbers are captured by value because the returned check outlives this call. On the
  // diagonal leg y strides 5 and x follows in proportion: 100 + 5 * 10 / 40 = 101.25 gives 101,
  // then 102.5 gives 102 and 103.75 gives 103.
  const auto at = [](std::int16_t x, std::int16_t y) {
    return [x, y](const Sprite& s) { expect_point(s, x, y); };
  };
  // A walk that has ended leaves no path on the sprite, so a zero field is the sign of arrival.
  const auto arrived = [](const Sprite& s) { EXPECT_EQ(s.path().get(), 0u); };
  // From 100 to 200 over 40 pixels, each stride of 5 adds 12.5. The fraction is dropped only from
  // the result, so the scales run 112, 125, 137, 150 and not 112, 124, 136.
  const auto scale = [](std::int32_t expected) {
    return [expected](const Sprite& s) { EXPECT_EQ(s.scale().get(), expected); };
  };
  const WalkCase cases[] = {
      {"a leg along x strides an eighth of the width", 100, 200, 40, {{0, 0}, {120, 200, 3}}, {},
       {at(105, 200), at(110, 200), at(115, 200),
        [](const Sprite& s) {
          // The fourth stride, 115 + 5, lands on the target, and the same update frees the path.
          // The sequence of the last leg stays on the sprite.
          expect_point(s, 120, 200);
          EXPECT_EQ(s.sequence().get(), 3);
          EXPECT_EQ(s.path().get(), 0u);
        }}},
      {"a leg with lx = 0 moves only in y", 100, 100, 40, {{0, 0}, {100, 130}}, {},
       {at(100, 105), at(100, 110)}},
      {"a diagonal leg keeps the point on the line from its start", 100, 100, 40,
       {{0, 0}, {110, 140}}, {}, {at(101, 105), at(102, 110), at(103, 115)}},
      {"a width of 5 at a scale of 150 or more strides 1", 100, 100, 5,
       {{0, 0, 0, 0, 200}, {110, 100, 0, 0, 200}},
       [](const Sprite& s) { s.scale().set(200); }, {at(101, 100), at(102, 100)}},
      {"a target closer than a stride is reached without overshoot", 100, 100, 40,
       {{0, 0}, {103, 98}}, {}, {[](const Sprite& s) {
         // The leg is 3 pixels in x and 2 in y, both less than the stride of 5, so the first
         // update puts the sprite exactly on the target.
         expect_point(s, 103, 98);
         EXPECT_EQ(s.path().get(), 0u);
       }}},
      {"a leg between two scales interpolates them by the distance walked", 100, 100, 40,
       {{0, 0, 0, 0, 100}, {100, 140, 0, 0, 200}}, {},
       {scale(112), scale(125), scale(137), scale(150)}},
      {"a leg between equal scales keeps the scale of its start", 100, 100, 40,
       {{0, 0, 0, 0, 180}, {100, 140, 0, 0, 180}}, {}, {scale(180), scale(180)}},
      {"a scaled sprite takes its shown size from the new scale", 100, 100, 40,
       {{0, 0, 0, 0, 128}, {100, 140, 0, 0, 128}},
       [](const Sprite& s) { s.set_flags(Sprite::kScaled); }, {[](const Sprite& s) {
         // Scale 128 shows the sprite at half its size, 20 of the 40 pixels of width.
         EXPECT_EQ(s.shown_width().get(), 20);
         EXPECT_EQ(s.shown_height().get(), 30);
       }}},
      {"partly off the right edge, a walk out of the screen jumps to its target", 630, 200, 40,
       {{0, 0}, {700, 200}}, {}, {[](const Sprite& s) {
         // The first update goes straight to 700 instead of 635 and ends the walk at once.
         EXPECT_EQ(s.x().get(), 700);
         EXPECT_EQ(s.path().get(), 0u);
       }}},
      {"partly off the top at x 320 there is no jump, and the point is held below the top", 315,
       50, 40, {{0, 0}, {400, 50}}, {}, {[](const Sprite& s) {
         // The sprite strides from 315 to 320 as usual. Its height of 60 would put the top at -10
         // with y at 50, so y is held at 60. One stride further right, at 325, the next case jumps
         // instead.
         expect_point(s, 320, 60);
         EXPECT_NE(s.path().get(), 0u);
       }}},
      {"partly off the top at x 325 the walk jumps", 320, 50, 40, {{0, 0}, {400, 50}}, {},
       {[](const Sprite& s) { EXPECT_EQ(s.x().get(), 400); }, arrived}},
      {"a point left of the half width is held on the screen", 12, 100, 40,
       {{0, 0}, {0, 100}}, {}, {at(20, 100)}},
      {"three waypoints walk two legs", 100, 100, 40, {{0, 0}, {105, 100, 2}, {105, 110, 4}}, {},
       {[](const Sprite& s) {
          // Reaching a waypoint that isn't the last moves the target on in the same update. The
          // sprite then takes the sequence of the waypoint it is heading for, here 4, and not the
          // 2 of the one it has reached.
          expect_point(s, 105, 100);
          EXPECT_EQ(path_of(s).target().get(), 2);
          EXPECT_EQ(s.sequence().get(), 4);
        },
        at(105, 105), at(105, 110), arrived}},
  };
  for (const WalkCase& walk : cases) {
    SCOPED_TRACE(walk.what);
    // Gives every walk a fresh scene. Googletest has already called SetUp before the body and
    // calls TearDown once more after it, so both must bear being run again.
    SetUp();
    const Sprite s = add_sprite(kWalker, walk.x, walk.y, walk.width);
    if (walk.prepare) walk.prepare(s);
    follow(s, walk.waypoints);
    for (std::size_t i = 0; i < walk.after_updates.size(); ++i) {
      SCOPED_TRACE(i + 1);
      update();
      walk.after_updates[i](s);
    }
    TearDown();
  }
}

TEST_F(SpritePaths, TheCallbackGetsTheLinkedRecordOnceThePathIsFreed) {
  const Sprite s = add_sprite(kWalker, 100, 200);
  s.linked_record().set(kLinkedRecord);
  follow(s, {{0, 0}, {110, 200}});
  // Both addresses are read now, because the sprite no longer has them once the walk is over.
  const std::uint32_t path = s.path().get();
  const std::uint32_t waypoints = path_of(s).waypoints().get();
  game_call<GameFn::sprite_path_set_callback>(kWalker, 5u, guest_address_of(kWalkEndCallback));
  std::vector<std::uint32_t> path_at_callback;
  // Notes the path field at the moment of the call. The 0 expected below means that the path was
  // already gone, so the callback sees a sprite that isn't walking.
  on_walk_end_ = [&](std::uint32_t) { path_at_callback.push_back(s.path().get()); };

  // The way from 100 to 110 takes two strides of 5, so the first update must not call back and the
  // second must.
  update();
  EXPECT_TRUE(calls_of(kWalkEndCallback).empty());
  EXPECT_EQ(rd32(kLinkedRecord + 196), 0xFFFFFFFFu) << "the record is told the sprite walks";
  update();
  ASSERT_EQ(calls_of(kWalkEndCallback).size(), 1u);
  EXPECT_EQ(calls_of(kWalkEndCallback)[0].arguments[0], kLinkedRecord);
  EXPECT_EQ(path_at_callback, std::vector<std::uint32_t>{0});
  // The waypoints go before the path block that holds their address.
  EXPECT_EQ(g_shell_fakes.releases, (std::vector<std::uint32_t>{waypoints, path}));
  EXPECT_EQ(calls_of(GameFn::sprite_show).size(), 1u);
  EXPECT_EQ(rds32(kLinkedRecord + 16), 110) << "the record follows the anchor";
  // One update more shows that an ended walk doesn't call back a second time.
  update();
  EXPECT_EQ(calls_of(kWalkEndCallback).size(), 1u);
}

// Changing sequence restarts its cycle, so the walk runs extra script steps to bring the new cycle
// to where the old one was. With the same sequence on both legs there is nothing to catch up.
TEST_F(SpritePaths, ANewLegsSequenceRunsOnToThePhaseTheOldCycleHadReached) {
  for (const std::int16_t next_sequence : {std::int16_t{4}, std::int16_t{2}}) {
    SCOPED_TRACE(next_sequence);
    SetUp();
    const Sprite s = add_sprite(kWalker, 100, 100);
    // The faked step advances the frame counter by one, since the phase of a cycle is read from
    // that counter.
    on_script_step_ = [](std::uint32_t sprite) {
      const Sprite stepped(sprite);
      stepped.frame_counter().set(stepped.frame_counter().get() + 1);
    };
    follow(s, {{0, 0}, {105, 100, 2}, {120, 100, next_sequence}});
    // The first leg is one stride long, so the change comes in the next update. From a counter of
    // 2 that takes 2 steps to catch up and 1 for the update itself, 3 in all.
    s.frame_counter().set(2);
    // Starting the walk may run steps of its own, so only those from here on are counted.
    const std::size_t steps_before = script_steps_of(kWalker);
    update();
    EXPECT_EQ(s.sequence().get(), next_sequence);
    EXPECT_EQ(script_steps_of(kWalker) - steps_before, next_sequence == 2 ? 1u : 3u)
        << "one step of the update, and two more to reach frame 3 of the new cycle";
    TearDown();
  }
}

TEST_F(SpritePaths, TheModeThatStopsAtObjectsHoldsTheWalkAndNeverEndsIt) {
  const Sprite s = add_sprite(kWalker, 100, 100);
  follow(s, {{0, 0}, {105, 100, 2}, {110, 100, 2, 9}, {115, 100, 2}});
  // Set so that its absence from the recorded calls at the end proves something: in this mode the
  // walk is never finished.
  game_call<GameFn::sprite_path_set_callback>(kWalker, 0u, guest_address_of(kWalkEndCallback));

  update(kStopAtObjectsMode);
  EXPECT_EQ(s.x().get(), 105) << "no linked record: no object stops it";
  s.linked_record().set(kLinkedRecord);
  // Makes the lookup for key 9 find an object. Only the waypoint at 110 carries that key.
  objects_by_key_[9] = 0x00A33000;
  update(kStopAtObjectsMode);
  EXPECT_EQ(s.x().get(), 110);
  // Arriving at 110 doesn't stop the sprite yet. The key is taken and the stopped sequence set by
  // the update after, which leaves x where it is.
  EXPECT_EQ(s.waypoint_key().get(), 0);
  update(kStopAtObjectsMode);
  EXPECT_EQ(s.waypoint_key().get(), 9);
  EXPECT_EQ(s.sequence().get(), kStoppedSequence);
  EXPECT_EQ(s.x().get(), 110) << "stopped where the waypoint's object stands";
  EXPECT_EQ(calls_of(GameFn::location_find_object).back().arguments[0], 9u);

  objects_by_key_.clear();
  // With the object gone, one stride is enough to reach 115. The other updates show that the walk
  // neither moves on nor ends there.
  for (int i = 0; i < 3; ++i) update(kStopAtObjectsMode);
  EXPECT_EQ(s.x().get(), 115);
  EXPECT_EQ(path_of(s).target().get(), 3) << "the walk stays at its last waypoint";
  EXPECT_EQ(s.sequence().get(), kStoppedSequence);
  EXPECT_TRUE(calls_of(kWalkEndCallback).empty());
}

TEST_F(SpritePaths, WalkAreasGiveTheScaleOfEveryWaypointPastTheFirst) {
  const Sprite s = add_sprite(kWalker, 100, 100);
  // Too large for one byte, so the check on waypoint 0 also shows that the scale is copied whole.
  s.scale().set(0x1A0);
  // Answers with x as the scale, so each waypoint's scale tells where it was looked up. At x = 300
  // there is no area, and the waypoint takes the 150 of the one before it.
  area_scale_ = [](std::int32_t x, std::int32_t) -> std::optional<std::int32_t> {
    if (x == 300) return std::nullopt;
    return x;
  };
  follow(s, {{0, 0, 0, 0, 7}, {150, 100, 0, 0, 7}, {300, 100, 0, 0, 7}, {200, 90, 0, 0, 7}}, 1);
  const SpritePath path = path_of(s);
  EXPECT_EQ(path.waypoint(0).scale().get(), 0x1A0);
  EXPECT_EQ(path.waypoint(1).scale().get(), 150);
  EXPECT_EQ(path.waypoint(2).scale().get(), 150) << "outside every area: the scale before";
  EXPECT_EQ(path.waypoint(3).scale().get(), 200);
  const std::vector<RecordedCall> lookups = calls_of(GameFn::locate_walk_area);
  // Four waypoints but three lookups: the first takes the sprite's scale and asks for no area. The
  // 7 given with each waypoint is not used.
  ASSERT_EQ(lookups.size(), 3u);
  const std::vector<std::uint32_t>& last = lookups[2].arguments;
  EXPECT_EQ(std::vector<std::uint32_t>(last.begin(), last.begin() + 4),
            (std::vector<std::uint32_t>{2, 200, 90, 0}));
}

TEST_F(SpritePaths, AWalkStartsFromTheAnchorAndReplacesTheWalkBefore) {
  const Sprite s = add_sprite(kWalker, 100, 100);
  // The anchor is the point less the hotspot: 100 - (-6) = 106 and 100 - 4 = 96. Both the path's
  // position and waypoint 0 get it in place of the caller's 1, 1.
  s.hotspot_x().set(-6);
  s.hotspot_y().set(4);
  follow(s, {{1, 1}, {200, 100, 5}});
  const std::uint32_t first_path = s.path().get();
  const std::uint32_t first_waypoints = path_of(s).waypoints().get();
  EXPECT_EQ(path_of(s).x().get(), 106);
  EXPECT_EQ(path_of(s).y().get(), 96);
  EXPECT_EQ(path_of(s).waypoint(0).x().get(), 106);
  EXPECT_EQ(path_of(s).waypoint(0).y().get(), 96);
  EXPECT_EQ(s.sequence().get(), 5);

  follow(s, {{0, 0}, {50, 100, 7}, {40, 100, 7}});
  // A new walk gives back both blocks of the old one, so walks can follow each other without a
  // leak.
  EXPECT_EQ(g_shell_fakes.releases, (std::vector<std::uint32_t>{first_waypoints, first_path}));
  const SpritePath path = path_of(s);
  EXPECT_EQ(path.count().get(), 3);
  EXPECT_EQ(path.target().get(), 1);
  EXPECT_EQ(path.waypoint(2).x().get(), 40);
  EXPECT_EQ(s.sequence().get(), 7);
}

TEST_F(SpritePaths, FewerThanTwoWaypointsStartNoWalkAndACallbackWithoutAWalkIsIgnored) {
  const Sprite s = add_sprite(kWalker, 100, 100);
  follow(s, {{0, 0}, {200, 100}});
  const std::uint32_t old_path = s.path().get();
  // The count is signed. Each of these drops the walk in progress without starting another, so the
  // caller can also use them to stop a sprite.
  for (const std::int32_t count : {1, 0, -1}) {
    game_call<GameFn::sprite_follow_path>(kWalker, count, kCallerWaypoints, 0u);
    EXPECT_EQ(s.path().get(), 0u);
  }
  EXPECT_EQ(g_shell_fakes.allocs.size(), 2u) << "only the first walk's two blocks";
  EXPECT_EQ(g_shell_fakes.releases.back(), old_path);

  game_call<GameFn::sprite_path_set_callback>(kWalker, 5u, guest_address_of(kWalkEndCallback));
  // A callback stored through a zero path pointer would land in the lowest words of guest memory,
  // so these must still be zero.
  for (std::uint32_t address = 0; address < 32; address += 4) EXPECT_EQ(rd32(address), 0u);
  update();
  EXPECT_EQ(s.x().get(), 100);
  EXPECT_TRUE(calls_of(kWalkEndCallback).empty());
}

TEST_F(SpritePaths, AWalkWhoseBlocksCannotBeHadEndsTheGame) {
  const Sprite s = add_sprite(kWalker, 100, 100);
  // A walk needs two blocks, the path record and the waypoints. Three waypoints of 16 bytes make
  // 48, and failing either block must end the game.
  for (const std::uint32_t failing : {SpritePath::kBytes, 48u})
    expect_out_of_memory_end(failing, 1, [&] { follow(s, {{0, 0}, {1, 1}, {2, 2}}); });
  const std::size_t allocations = g_shell_fakes.allocs.size();
  g_service_fakes = {};
  // 0x10000000 waypoints of 16 bytes need 0x100000000 bytes, which is 0 in a 32-bit word. The
  // count must be refused before a tiny block is asked for and then overrun.
  expect_game_end([] {
    game_call<GameFn::sprite_follow_path>(kWalker, 0x10000000, kCallerWaypoints, 0u);
  });
  EXPECT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations) << "4 GB of waypoints are not asked for";
}

}  // namespace
