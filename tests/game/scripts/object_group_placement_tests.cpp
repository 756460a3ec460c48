// The placements of the object group: at the instruction's point, at the
// points of a spot of this scene, into another scene, and out of the
// location, with the scene runs around them and the fatal ends of a
// destination that cannot be served.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/object_op_support.h"
#include "game/records/script_context.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/scripts/object_group_test.h"

namespace {

using Words = std::vector<std::uint32_t>;
constexpr std::int32_t kPlacedCrew = 6;
constexpr std::int32_t kPlacedThing = 0x30501;
constexpr std::int32_t kOtherScene = 8;
constexpr std::int32_t kAreaScale = 150;
constexpr std::int32_t kArea = 4;

class GroupPlacement : public ObjectGroupTest {
 protected:
  void SetUp() override {
    ObjectGroupTest::SetUp();
    // Spots have four points: point i of variant v is (100 v + i, 200 v + i).
    fake_neighbour(GameFn::location_find_spot, [](const RecordedCall& call) {
      const std::uint32_t variant = call.arguments[1], index = call.arguments[2];
      // Past the last point nothing is written, and the result is 0 as for a good index, so the
      // caller's output words keep what they held.
      if (index > 3) return 0u;
      wr32(call.arguments[3], 100 * variant + index);
      wr32(call.arguments[4], 200 * variant + index);
      return 0u;
    });
    // Gives the same area and scale for every point; arguments 1 and 2 carry the point, 3 and 4
    // the addresses for the results.
    fake_neighbour(GameFn::locate_walk_area, [](const RecordedCall& call) {
      wr32(call.arguments[3], kArea);
      wr32(call.arguments[4], kAreaScale);
      return 1u;
    });
    // The result differs from the sprite, so a test can tell that mem_release was given what
    // sprite_delete returned and not the sprite itself.
    fake_neighbour(GameFn::sprite_delete, [](const RecordedCall& call) {
      return call.arguments[0] + 1;
    });
  }

  // A walker character and a thing, both shown, selected as all objects.
  void place_pair() {
    // The crew is placed first, so it is target 0 and takes spot point 0; the thing takes point 1.
    crew = shown_object(kPlacedCrew);
    // Only the crew is a walker, and the tests expect scaling, activation and inactivation for it
    // alone.
    wr8(crew + kObjectKind, kWalkerObject);
    thing = shown_object(kPlacedThing);
    select(kAllSelector, kSpotMode);
  }
  struct Point {
    std::uint32_t sprite, x, y;
    friend bool operator==(const Point&, const Point&) = default;
  };
  // The sprite placements in call order, which the tests match against the order of the targets;
  // the last argument has to be 0 in each.
  std::vector<Point> positions() const {
    std::vector<Point> points;
    for (const NeighbourCall& call : calls_of(GameFn::sprite_set_position)) {
      EXPECT_EQ(call.arguments[3], 0u);
      points.push_back({call.arguments[0], call.arguments[1], call.arguments[2]});
    }
    return points;
  }
  static std::uint32_t sprite_of(std::uint32_t object) { return rd32(object + kObjectSprite); }

  std::uint32_t crew = 0, thing = 0;
};

TEST_F(GroupPlacement, AtAPointTheObjectsStandThereScaledByTheirWalkArea) {
  place_pair();
  const std::uint32_t crew_sprite = sprite_of(crew), thing_sprite = sprite_of(thing);
  give_counter(crew, 2, 3);
  // place_pair chose the spot mode; this changes the mode and keeps the targets.
  select(kAllSelector, kPointMode);
  op.x().set(100);
  op.y().set(200);
  // The scene run is expected to receive 1 for this 7: the wait reaches it as a flag, not as a
  // number.
  op.wait().set(7);
  run();
  EXPECT_EQ(positions(), (std::vector<Point>{{crew_sprite, 100, 200}, {thing_sprite, 100, 200}}));
  for (const std::uint32_t object : {crew, thing}) {
    EXPECT_EQ(rds32(object + kObjectX), 100);
    EXPECT_EQ(rds32(object + kObjectY), 200);
    EXPECT_EQ(rds32(object + kObjectWalkArea), kArea);
    EXPECT_EQ(rd8(object + kObjectScene), static_cast<std::uint32_t>(kOpScene));
  }
  const std::vector<NeighbourCall> scales = calls_of(GameFn::sprite_set_scale);
  ASSERT_EQ(scales.size(), 1u) << "only the walker follows its area";
  EXPECT_EQ(scales[0].arguments[0], crew_sprite);
  EXPECT_EQ(scales[0].arguments[1], static_cast<std::uint32_t>(kAreaScale));
  EXPECT_EQ(objects_to(GameFn::object_activate), Words{crew});
  EXPECT_EQ(calls_of(GameFn::object_activate)[0].arguments[1], 0u);
  EXPECT_EQ(objects_to(GameFn::object_inactivate), Words{crew}) << "its counter is exhausted";
  EXPECT_EQ(placement_record(thing), kOpScene);
  EXPECT_EQ(scene_runs(), (std::vector<SceneRun>{{{crew_sprite, thing_sprite}, 0, 1}}));
}

TEST_F(GroupPlacement, AtASpotOfThisSceneEachTargetTakesItsPointAndTheSceneRunsAfter) {
  place_pair();
  op.scene().set(kOpScene);
  // With variant 7 the crew gets point 0, (700, 1400), and the thing point 1, (701, 1401).
  op.spot_variant().set(7);
  run();
  EXPECT_EQ(positions(), (std::vector<Point>{{sprite_of(crew), 700, 1400},
                                             {sprite_of(thing), 701, 1401}}));
  const std::vector<NeighbourCall> spots = calls_of(GameFn::location_find_spot);
  ASSERT_EQ(spots.size(), 2u);
  EXPECT_EQ(spots[1].arguments[0], static_cast<std::uint32_t>(kOpScene));
  EXPECT_EQ(spots[1].arguments[1], 7u);
  EXPECT_EQ(spots[1].arguments[2], 1u);
  // The second lookup is the thing's and has to use the point it was just given, not the crew's.
  const NeighbourCall area = calls_of(GameFn::locate_walk_area).at(1);
  EXPECT_EQ(area.arguments[1], 701u);
  EXPECT_EQ(area.arguments[2], 1401u);
  EXPECT_EQ(objects_to(GameFn::object_activate), Words{crew});
  EXPECT_EQ(placement_record(thing), kOpScene);
  EXPECT_EQ(scene_runs(), (std::vector<SceneRun>{{{sprite_of(crew), sprite_of(thing)}, 0, 0}}));
}

TEST_F(GroupPlacement, TargetsBeyondTheSpotsPointsStandOnTheLastPointWritten) {
  Words sprites;
  // The ids run from 0x30501 to 0x30506, clear of the fixture's actor, 0x30509. Placing them one
  // by one fixes which target takes which point.
  for (std::int32_t i = 0; i < 6; ++i) sprites.push_back(sprite_of(shown_object(kPlacedThing + i)));
  select(kAllSelector, kSpotMode);
  op.scene().set(kOpScene);
  op.spot_variant().set(1);
  run();
  std::vector<Point> expected;
  // Indexes 4 and 5 write nothing, so those two targets repeat point 3, (103, 203).
  for (std::uint32_t i = 0; i < 6; ++i) expected.push_back({sprites[i], 100 + std::min(i, 3u),
                                                            200 + std::min(i, 3u)});
  EXPECT_EQ(positions(), expected);

  // A spot that writes no point leaves every target at the screen's middle.
  clear_neighbour_calls();
  fake_neighbour(GameFn::location_find_spot, 0);
  run();
  for (const Point& point : positions()) {
    EXPECT_EQ(point.x, 320u);
    EXPECT_EQ(point.y, 240u);
  }
}

TEST_F(GroupPlacement, IntoAnotherSceneTheSceneRunsFirstAndTheTargetsWaitHiddenThere) {
  place_pair();
  const std::uint32_t crew_sprite = sprite_of(crew), thing_sprite = sprite_of(thing);
  op.scene().set(kOtherScene);
  op.spot_variant().set(2);
  op.wait().set(1);
  run();
  // The first-leg flag is 1 here, against 0 for a placement within the current scene, and the run
  // still gets both sprites.
  EXPECT_EQ(scene_runs(), (std::vector<SceneRun>{{{crew_sprite, thing_sprite}, 1, 1}}));
  EXPECT_EQ(positions(), (std::vector<Point>{{crew_sprite, 200, 400}, {thing_sprite, 201, 401}}));
  EXPECT_EQ(calls_of(GameFn::location_find_spot).at(0).arguments[0],
            static_cast<std::uint32_t>(kOtherScene));
  EXPECT_EQ(objects_to(GameFn::sprite_hide),
            (Words{crew_sprite, crew_sprite, thing_sprite, thing_sprite}));
  EXPECT_EQ(rd8(crew + kObjectScene), static_cast<std::uint32_t>(kOtherScene));
  EXPECT_EQ(rds32(thing + kObjectX), 201);
  EXPECT_EQ(rds32(thing + kObjectY), 401);
  EXPECT_EQ(objects_to(GameFn::object_inactivate), Words{crew});
  EXPECT_TRUE(calls_of(GameFn::object_activate).empty());
  EXPECT_EQ(placement_record(thing), kOtherScene);
  // With no area looked up there is no new scale either; the walker is inactivated instead of
  // activated.
  EXPECT_TRUE(calls_of(GameFn::locate_walk_area).empty());
}

TEST_F(GroupPlacement, TakenOutObjectsLeaveTheListsAndLoseTheirSpritesAndOnlySelectorThreeFades) {
  for (const std::uint8_t selector : {kAllSelector, kActingSelector}) {
    // Both selectors run on one fixture, so the lists are emptied first; otherwise objects of the
    // first round would still be in them.
    for (const LocationList list : {LocationList::placed, LocationList::global,
                                    LocationList::every_scene})
      set_list(list, {});
    clear_neighbour_calls();
    place_pair();
    // Read before the run, which sets the sprite of each object it takes out to 0.
    const std::uint32_t crew_sprite = sprite_of(crew), thing_sprite = sprite_of(thing);
    // Puts the thing on this list too: it has to go when the thing is taken out and stay when only
    // the crew is.
    set_list(LocationList::every_scene, {thing});
    select(selector, kSpotMode);
    // The acting selector finds its target through this id, so it takes the crew and leaves the
    // thing.
    wr32(context + kContextActing, kPlacedCrew);
    op.destination().set(0);
    run();
    const Words taken = selector == kAllSelector ? Words{crew, thing} : Words{crew};
    const Words sprites =
        selector == kAllSelector ? Words{crew_sprite, thing_sprite} : Words{crew_sprite};
    // The last run is the one to check, because clear_neighbour_calls does not empty the recorded
    // scene runs and the second round adds to them.
    EXPECT_EQ(scene_runs().back(), (SceneRun{sprites, 1, 0}));
    EXPECT_EQ(objects_in(LocationList::global), taken);
    for (const std::uint32_t object : taken) {
      EXPECT_EQ(rd32(object + kObjectSprite), 0u);
      EXPECT_EQ(rd8(object + kObjectScene), 255u);
      EXPECT_EQ(rd32(object + kObjectWalkArea), 254u);
    }
    EXPECT_EQ(objects_in(LocationList::placed),
              selector == kAllSelector ? Words{} : Words{thing});
    EXPECT_EQ(objects_in(LocationList::every_scene),
              selector == kAllSelector ? Words{} : Words{thing});
    EXPECT_EQ(objects_to(GameFn::sprite_delete), sprites);
    // Each sprite's fake delete result is the sprite plus 1, and that is what has to be released,
    // in the same order.
    Words released;
    for (const std::uint32_t sprite : sprites) released.push_back(sprite + 1);
    EXPECT_EQ(objects_to(GameFn::mem_release), released);
    const std::vector<NeighbourCall> fades = calls_of(GameFn::fade_sound_and_palette);
    ASSERT_EQ(fades.size(), selector == kAllSelector ? 1u : 0u);
    if (!fades.empty()) {
      EXPECT_EQ(fades[0].arguments[0], 2u);
      EXPECT_EQ(fades[0].arguments[1], 3u);
    }
  }
}

TEST_F(GroupPlacement, AnotherLocationOrAMissingSpotVariantEndsTheGameWithExitCodeZero) {
  // Location 9 fails even with a usable variant. The other two stay in the location, by -1 and by
  // its own number, and fail because variant -1 names no spot.
  const struct {
    std::int16_t destination, variant;
  } cases[] = {{9, 2}, {-1, -1}, {kOpLocation, -1}};
  for (const auto& c : cases) {
    place_pair();
    op.destination().set(c.destination);
    op.spot_variant().set(c.variant);
    op.scene().set(kOpScene);
    clear_neighbour_calls();
    // Drops the fatal ends recorded so far, so that each case counts just its own.
    g_service_fakes = {};
    // The exit is thrown out of the guest call, which then does not put its stack pointer back;
    // without the restore the next case would start on a shifted stack.
    const std::uint32_t esp = g_cpu.esp;
    EXPECT_THROW(run(), GuestProgramExit);
    g_cpu.esp = esp;
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 0u) << c.destination;
    // The game has to end before the scene runs or a sprite moves, so no case leaves a half-done
    // placement.
    EXPECT_TRUE(scene_runs().empty());
    EXPECT_TRUE(positions().empty());
  }
  // The current location's own number places like staying.
  place_pair();
  op.destination().set(kOpLocation);
  op.spot_variant().set(1);
  op.scene().set(kOpScene);
  clear_neighbour_calls();
  run();
  EXPECT_FALSE(positions().empty());
}

}  // namespace
