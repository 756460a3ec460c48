/*
 * Checks how the objects of a location list are placed in the shown scene, and how their sprites
 * are taken away again. Each test builds object records, puts them on a list, runs the placement
 * or removal, then reads the records and the calls recorded by the faked neighbours. Between them
 * the tests follow an object from hiding or the search for a spot, through the making, scaling and
 * sequencing of its sprite, to a random walk. Recorded calls pile up within a test, so looped
 * cases note the count beforehand and look only at what came after. Where a scene stamp of 9 is
 * written, it stands for a scene other than the shown one.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/screen/frame_globals.h"
#include "game/location_objects/object_placement.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/scene_test.h"

namespace {

constexpr std::uint32_t kPlacedThing = location_object_id(0x20);

// The set-up provides a screen pitch and an arrival variant on top of the scene; `place` runs the
// placement on one list, and the two other helpers read the spots asked for and fix the scale of
// walk areas.
class ObjectPlacementTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The random-walk cases depend on this: they expect x to be held at 639, one less than the
    // pitch.
    wr32(kScreenPitch, 640);
    // The value 2 comes back as the second argument of `location_find_spot`. It leaves bit 0x80
    // clear, so no random walk starts unless a test sets that bit.
    wr32(kTestLocation + kLocationArrivalVariant, 2);
  }

  // `hide` 1 sends the list down the hiding path, `flag` 1 lets objects walk if the location
  // allows it, and `start` shifts the spot point of the first object.
  static void place(LocationList list, std::uint8_t hide, std::uint8_t flag, std::int32_t start) {
    game_call<GameFn::location_place_object>(head_of(list), std::uint32_t{hide},
                                             std::uint32_t{flag}, start);
  }
  // The spot points asked of `location_find_spot`.
  std::vector<std::int32_t> spot_points() const {
    // The calls are gathered from the beginning of the test, so a caller in a loop has to cut off
    // those of earlier cases. Scene and variant are checked here for each call.
    std::vector<std::int32_t> points;
    for (const RecordedCall& call : calls_of(GameFn::location_find_spot)) {
      EXPECT_EQ(call.arguments[0], static_cast<std::uint32_t>(kShownScene));
      EXPECT_EQ(call.arguments[1], 2u);
      points.push_back(static_cast<std::int32_t>(call.arguments[2]));
    }
    return points;
  }
  // Walk areas answer this scale.
  void walk_areas_scale(std::int32_t scale) {
    // The fifth argument is the guest address that receives the scale; the return value 1 says
    // that an area was found.
    fake_neighbour(GameFn::locate_walk_area, [scale](const RecordedCall& call) -> std::uint32_t {
      wr32(call.arguments[4], static_cast<std::uint32_t>(scale));
      return 1;
    });
  }
};

TEST_F(ObjectPlacementTest, HiddenOrAbsentObjectsAreOnlyHiddenAndStampedOutsideTheEverySceneList) {
  struct Case {
    std::string name;
    std::uint8_t hide;
    std::uint32_t flags;
    LocationList list;
    std::uint8_t stamp;  // +48 afterwards
  };
  // The third case shows that the carried and accompanying flags do not make up for a missing
  // `kObjectPresent`. The last keeps its stamp of 9, because the every-scene list is not tied to
  // the shown scene.
  const std::vector<Case> cases = {
      {"hide", 1, kObjectPresent, LocationList::placed, kShownScene},
      {"absent", 0, 0, LocationList::accompanying, kShownScene},
      {"absent, carried and accompanying", 0, kObjectCarried | kObjectAccompanying,
       LocationList::placed, kShownScene},
      {"hide in the every-scene list", 1, kObjectPresent, LocationList::every_scene, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pair shows both sides of the hiding path: the object with a sprite gets the two sprite
    // calls, the one without is only stamped.
    const std::uint32_t with_sprite = make_scene_object(kPlacedThing);
    const std::uint32_t sprite = give_sprite(with_sprite);
    const std::uint32_t without = make_scene_object(location_object_id(0x21));
    for (const std::uint32_t object : {with_sprite, without}) {
      wr32(object + kObjectFlags, c.flags);
      wr8(object + kObjectScene, 9);
    }
    set_list(c.list, {with_sprite, without});
    // Building the objects may itself record calls, so the count is taken right before the
    // placement.
    const std::size_t before = neighbour_calls().size();
    place(c.list, c.hide, 1, 0);
    std::vector<RecordedCall> calls(neighbour_calls().begin() + static_cast<std::ptrdiff_t>(before),
                                    neighbour_calls().end());
    // Exactly two calls: the path is freed first, then the sprite is hidden. The object without a
    // sprite must add none, nor a search for a spot.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, GameFn::sprite_free_path);
    EXPECT_EQ(calls[1].function, GameFn::sprite_hide);
    EXPECT_EQ(calls[1].arguments[0], sprite);
    EXPECT_EQ(rd8(with_sprite + kObjectScene), c.stamp);
    EXPECT_EQ(rd8(without + kObjectScene), c.stamp);
    EXPECT_EQ(rd32(without + kObjectSprite), 0u);
    // Cases use different lists, so this one is emptied to leave no objects of this case behind.
    set_list(c.list, {});
  }
}

TEST_F(ObjectPlacementTest, APlacedObjectStampedWithTheSceneStaysWhileAnAccompanyingOneMoves) {
  const std::uint32_t object = make_scene_object(kPlacedThing);
  give_sprite(object);
  set_list(LocationList::placed, {object});
  place(LocationList::placed, 0, 1, 0);
  // The object already carries the shown scene's stamp, so on the placed list no spot is looked up
  // for it.
  EXPECT_TRUE(spot_points().empty());

  // The object changes lists, so it is taken off the first one; on the accompanying list the same
  // stamp no longer keeps it in place.
  set_list(LocationList::placed, {});
  set_list(LocationList::accompanying, {object});
  place(LocationList::accompanying, 0, 1, 0);
  EXPECT_EQ(spot_points(), (std::vector<std::int32_t>{0}));
  // A moved object above id 16 records its new place.
  EXPECT_EQ(rd32(object + kObjectChanges), 2u);
  // The single commit belongs to the second placement, the only one that moved the object.
  EXPECT_EQ(calls_of(GameFn::object_commit_changes).size(), 1u);
}

TEST_F(ObjectPlacementTest, SpotPointsRunFromTheStartAndAdvanceOnlyForObjectsWithSprites) {
  struct Case {
    std::int32_t start;
    std::vector<std::int32_t> points;
  };
  // With start 0 the first object asks for point 0, the second for 1, the third for 1 again and
  // the fourth for 2. With another start, the first object of these four-object lists asks for 4 -
  // start, so 1 gives 3 and 5 gives -1, and the later ones count from 0.
  const std::vector<Case> cases = {
      {0, {0, 1, 1, 2}},
      {1, {3, 0, 0, 1}},
      {5, {-1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    std::vector<std::uint32_t> objects;
    for (std::uint32_t n = 0; n < 4; ++n) {
      objects.push_back(make_scene_object(location_object_id(0x20 + n)));
      // A foreign scene stamp marks the object as not yet placed here.
      wr8(objects.back() + kObjectScene, 9);
    }
    // The second has no sprite number: it gets no sprite and the third
    // object takes its point.
    wr16(objects[1] + kObjectSpriteNumber, 0xFFFF);
    set_list(LocationList::accompanying, objects);
    const std::size_t before = calls_of(GameFn::location_find_spot).size();
    place(LocationList::accompanying, 0, 1, c.start);
    std::vector<std::int32_t> points = spot_points();
    // `spot_points` returns the points of earlier cases too; the first `before` of them are
    // dropped.
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(rd32(objects[1] + kObjectSprite), 0u);
    // Missing a sprite does not stop the stamping: the object still counts as being in the shown
    // scene.
    EXPECT_EQ(rd8(objects[1] + kObjectScene), kShownScene);
  }
}

TEST_F(ObjectPlacementTest, ANewSpriteStartsAtFullScaleAndTakesItsAreasScale) {
  // A scale that differs from 256 makes the initial scale and the area's scale distinguishable in
  // the recorded calls.
  walk_areas_scale(140);
  const std::uint32_t object = make_scene_object(kPlacedThing);
  set_list(LocationList::accompanying, {object});
  place(LocationList::accompanying, 0, 0, 0);
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  ASSERT_NE(sprite, 0u);
  std::vector<std::uint32_t> scales;
  for (const RecordedCall& call : calls_of(GameFn::sprite_set_scale)) {
    EXPECT_EQ(call.arguments[0], sprite);
    scales.push_back(call.arguments[1]);
  }
  // The order matters: full scale 256 is set when the sprite is made, and the area's 140 replaces
  // it once the place is known.
  EXPECT_EQ(scales, (std::vector<std::uint32_t>{256, 140}));
  EXPECT_EQ(rds32(object + kObjectSpriteState), 1);
  // The script value of the sprite is the address of its object record, which leads from the
  // sprite back to the object.
  EXPECT_EQ(words(calls_of(GameFn::sprite_set_script_value).at(0), 2),
            (std::vector<std::uint32_t>{sprite, object}));
  EXPECT_EQ(static_cast<std::int32_t>(calls_of(GameFn::control_set_layer).at(0).arguments[1]),
            -200);

  // A carried object outside every area keeps full scale.
  fake_neighbour(GameFn::locate_walk_area, 0);
  const std::uint32_t carried = make_scene_object(location_object_id(0x21));
  // The present flag has to stay set beside the carried one, otherwise the object would only be
  // hidden.
  wr32(carried + kObjectFlags, kObjectPresent | kObjectCarried);
  set_list(LocationList::accompanying, {carried});
  const std::size_t before = calls_of(GameFn::sprite_set_scale).size();
  place(LocationList::accompanying, 0, 0, 0);
  const std::vector<RecordedCall> after = calls_of(GameFn::sprite_set_scale);
  // Two scale calls are still made for the carried object; the second repeats 256 because no walk
  // area supplies another value.
  ASSERT_EQ(after.size(), before + 2);
  EXPECT_EQ(after[before].arguments[1], 256u);
  EXPECT_EQ(after[before + 1].arguments[1], 256u);
}

// A sprite number past the sprite-name table names no file: the object is
// placed without a sprite and its block goes back.
TEST_F(ObjectPlacementTest, AnObjectWhoseSpriteNumberNamesNoFileIsPlacedWithoutASprite) {
  // The object keeps a valid sprite number; only the name lookup fails, by answering 0.
  fake_neighbour(GameFn::sprite_file_name, 0);
  const std::uint32_t object = make_scene_object(kPlacedThing);
  set_list(LocationList::accompanying, {object});
  // Releases made while the scene was built are dropped, so the count below belongs to the
  // placement.
  g_shell_fakes.releases.clear();
  place(LocationList::accompanying, 0, 0, 0);
  EXPECT_EQ(rd32(object + kObjectSprite), 0u);
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_set_scale).empty());
  // The one release is the block taken for the sprite before its file name turned out to be
  // missing.
  EXPECT_EQ(g_shell_fakes.releases.size(), 1u);
}

TEST_F(ObjectPlacementTest, TheSequenceFollowsThePlaceTheCompanionAndTheCurrentSequence) {
  struct Case {
    std::string name;
    std::int32_t x;
    std::int8_t counter;
    std::int32_t current;
    std::int16_t own;
    std::vector<std::uint32_t> sequences;
    bool hidden;
  };
  // A current sequence from 12 to 70 lets the object use its own one; 11 and 71 lie just outside
  // and give 78. The first two cases have a current sequence of 20, which alone would lead to 5,
  // so their 78 shows that a missing place and a companion counter above its threshold, 3 against
  // 2, take precedence.
  const std::vector<Case> cases = {
      {"not placed", -1, 0, 20, 5, {78}, false},
      {"companion past its limit", 100, 3, 20, 5, {78}, false},
      {"current in range: own sequence", 100, 0, 12, 5, {5}, false},
      {"current at 70: own sequence", 100, 0, 70, 5, {5}, false},
      {"current in range, own negative: hidden", 100, 0, 40, -1, {}, true},
      {"current 71: default", 100, 0, 71, 5, {78}, false},
      {"current 11: default", 100, 0, 11, 5, {78}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t object = make_scene_object(kPlacedThing, c.x);
    wr8(object + kObjectScene, 9);
    // The field is 16 bits wide, so an own sequence of -1 is stored as 0xFFFF and has to be read
    // back as signed to count as negative.
    wr16(object + kObjectSequence, static_cast<std::uint16_t>(c.own));
    const std::uint32_t companion = fixture_block(kCompanionBytes);
    wr8(companion + kCompanionCounter, static_cast<std::uint8_t>(c.counter));
    wr8(companion + kCompanionThreshold, 2);
    wr32(object + kObjectCompanion, companion);
    // The fake is replaced in each case, so the placement sees this case's current sequence.
    fake_neighbour(GameFn::sprite_get_sequence, static_cast<std::uint32_t>(c.current));
    set_list(LocationList::accompanying, {object});
    const std::size_t sequenced = calls_of(GameFn::sprite_set_sequence).size();
    const std::size_t hidden = calls_of(GameFn::sprite_hide).size();
    place(LocationList::accompanying, 0, 0, 0);
    std::vector<std::uint32_t> sequences;
    const std::vector<RecordedCall> calls = calls_of(GameFn::sprite_set_sequence);
    for (std::size_t k = sequenced; k < calls.size(); ++k) sequences.push_back(calls[k].arguments[1]);
    EXPECT_EQ(sequences, c.sequences);
    // An object without a usable sequence is hidden once and gets no sequence call; the other
    // cases must not hide anything.
    EXPECT_EQ(calls_of(GameFn::sprite_hide).size() - hidden, c.hidden ? 1u : 0u);
  }
}

TEST_F(ObjectPlacementTest, ARandomWalkDrawsXThenYAndStaysOnTheScreen) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> steps;
    std::int32_t x, y;
    std::int32_t to_x, to_y;  // -1: as drawn
  };
  // In the edge cases the three steps are equal, so the draw does not matter: 0xFB is -5, hence 10
  // - 75 and 20 - 75 are held at 0, while 630 + 75 and 390 + 75 are held at 639 and 399. The third
  // case moves by at most 15 pixels from 300 and 200 and so is never held.
  const std::vector<Case> cases = {
      {"left and top edge", {0xFB, 0xFB, 0xFB}, 10, 20, 0, 0},
      {"right and bottom edge", {5, 5, 5}, 630, 390, 639, 399},
      {"drawn directions", {0xFF, 0, 1}, 300, 200, -1, -1},
  };
  walk_areas_scale(128);  // a step of (128 * 30 + 128) >> 8 = 15 pixels
  // Bit 0x80 is the location's walk bit; the variant below it remains 2.
  wr32(kTestLocation + kLocationArrivalVariant, 0x82);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    poke_bytes(kRandomWalkSteps, c.steps);
    // The generator is seeded twice with the same value: here to work out the expected target, and
    // again before the placement, which then draws the same two numbers.
    crt_srand(77);
    // This repeats the draw of the placement: bits from the fourth up, modulo 3, pick a step byte,
    // which is read as signed, so 0xFF is -1.
    const auto direction = [&c] {
      return static_cast<std::int8_t>(c.steps[static_cast<std::size_t>((crt_rand() >> 4) % 3)]);
    };
    // The two draws stand in separate statements to fix their order. Drawing y first would swap
    // the two steps and break the third case.
    const std::int32_t drawn_x = c.x + 15 * direction();
    const std::int32_t drawn_y = c.y + 15 * direction();
    crt_srand(77);
    const std::uint32_t object = make_scene_object(kPlacedThing, c.x, c.y);
    wr8(object + kObjectScene, 9);
    set_list(LocationList::accompanying, {object});
    const std::size_t before = calls_of(GameFn::object_do_action).size();
    place(LocationList::accompanying, 0, 1, 0);
    const std::vector<RecordedCall> walks = calls_of(GameFn::object_do_action);
    ASSERT_EQ(walks.size(), before + 1);
    // The walk goes out as an action on the object's id, with the target as the last two of the
    // six words. A negative `to_x` or `to_y` in the case selects the drawn value.
    EXPECT_EQ(words(walks[before], 6),
              (std::vector<std::uint32_t>{0, 4, kPlacedThing, 0xFFFFFFFF,
                                          static_cast<std::uint32_t>(c.to_x < 0 ? drawn_x : c.to_x),
                                          static_cast<std::uint32_t>(c.to_y < 0 ? drawn_y : c.to_y)}));
  }
  // Without the location's walk bit, or with the flag 0, nobody walks.
  const std::size_t walked = calls_of(GameFn::object_do_action).size();
  // The last case's object is still listed. This call has the walk bit but flag 0, and the one
  // after it has flag 1 but no walk bit; an unchanged count shows that both are needed.
  place(LocationList::accompanying, 0, 0, 0);
  wr32(kTestLocation + kLocationArrivalVariant, 2);
  place(LocationList::accompanying, 0, 1, 0);
  EXPECT_EQ(calls_of(GameFn::object_do_action).size(), walked);
}

TEST_F(ObjectPlacementTest, RemovingSpritesGivesBackSpritesAndControlsAndClearsEveryState) {
  const std::uint32_t with_sprite = make_scene_object(kPlacedThing);
  const std::uint32_t sprite = give_sprite(with_sprite);
  const std::uint32_t with_control = make_scene_object(location_object_id(0x21));
  const std::uint32_t control = give_sprite(with_control);
  // State 0 marks what the object holds as a plain control, which is given back through
  // `destroy_control` instead of `sprite_delete`.
  wr32(with_control + kObjectSpriteState, 0);
  const std::uint32_t odd_state = make_scene_object(location_object_id(0x22));
  give_sprite(odd_state);
  // State 2 selects neither of the two calls, and the block is not among the expected releases;
  // the object's fields are reset all the same.
  wr32(odd_state + kObjectSpriteState, 2);
  const std::uint32_t none = make_scene_object(location_object_id(0x23));
  set_list(LocationList::placed, {with_sprite, with_control, odd_state, none});
  game_call<GameFn::objects_remove_sprites>(head_of(LocationList::placed));
  EXPECT_EQ(calls_of(GameFn::sprite_delete).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::destroy_control).size(), 1u);
  EXPECT_EQ(g_shell_fakes.releases, (std::vector<std::uint32_t>{sprite, control}));
  // The object that never had a sprite is included: its state goes to -1 and its scene stamp to
  // 255 like those of the others.
  for (const std::uint32_t object : {with_sprite, with_control, odd_state, none}) {
    EXPECT_EQ(rd32(object + kObjectSprite), 0u);
    EXPECT_EQ(rds32(object + kObjectSpriteState), -1);
    EXPECT_EQ(rd8(object + kObjectScene), 255);
  }
}

}  // namespace
