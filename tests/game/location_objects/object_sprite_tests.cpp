/*
 * Exercises the sprite set-up of an object: whether its record calls for a sprite, a hotspot
 * control or nothing, and which location lists it joins or leaves. The fixture puts the real
 * set-up routine in place while the sprite, control and walk-area calls around it are recorded or
 * faked. A test writes fields into a guest record, runs the set-up, then checks the record, the
 * recorded calls, the heap requests and the lists. Set-up is meant to be repeated on the same
 * record, so several tests run it again after changing a field and look at what changed and what
 * stayed.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/game_clock.h"
#include "game/records/object_records.h"
#include "game/location_objects/object_sprites.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/scene_test.h"

namespace {

constexpr std::uint32_t kSpriteThing = location_object_id(0x20);
constexpr std::uint32_t kAreaObjectFormat = 0x500634;
// A sprite number past the game's sprite-name table: it names no file.
constexpr std::int16_t kUnnamedSpriteNumber = 9;

class ObjectSpriteTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    use_real(GameFn::object_setup_sprite);
    poke_text(kAreaObjectFormat, "area object %x\n");
    // Only number 9 gets no file name; every other number gets the same one. The argument is
    // widened as a signed value so that it compares properly with the 16-bit constant.
    fake_neighbour(GameFn::sprite_file_name, [](const RecordedCall& call) {
      return static_cast<std::int32_t>(call.arguments[1]) == kUnnamedSpriteNumber ? 0u
                                                                                  : kSpriteFileName;
    });
  }

  // Passes on the routine's result word, which matters for the timed list: it can be a list node,
  // the object itself, 0 or -1.
  static std::uint32_t set_up(std::uint32_t object) {
    return game_call<GameFn::object_setup_sprite>(object);
  }
  // Sizes of the sprite and control requests in the order they were made. Failed requests are in
  // the log too, so this shows what was attempted, not what was obtained.
  static std::vector<std::uint32_t> alloc_sizes() {
    std::vector<std::uint32_t> sizes;
    // The list nodes' pool takes its blocks from the heap too.
    for (const AllocCall& call : g_shell_fakes.allocs)
      if (call.size == kObjectSpriteBytes || call.size == UiControl::kBytes)
        sizes.push_back(call.size);
    return sizes;
  }
};

// What one set-up makes of an object that has nothing on the screen yet.
struct MakeCase {
  // The cases below fill these members by position, so a member added or moved here shifts every
  // row of the table.
  std::string name;
  std::uint32_t id;
  std::uint32_t flags = kObjectPresent;
  std::int16_t sprite_number = 7;
  std::int32_t x = 100;
  std::int16_t width = -1, height = -1;
  std::int8_t scene = kShownScene;
  std::int32_t location = kSceneLocation;
  // 1 for a sprite, 0 for a hotspot, -1 for nothing on the screen.
  std::int32_t state;                  // +236 afterwards
  // 184 bytes is a sprite and 56 a control. A sprite's request stays in the list even when the
  // sprite is then given up for want of a file name.
  std::vector<std::uint32_t> allocated;  // sizes asked of the heap
};

TEST_F(ObjectSpriteTest, MakesASpriteAHotspotOrNothingByTheRecord) {
  // The rows differ from a plain visible object in one or two fields each. A sprite wins over a
  // box; a box serves when there is no sprite number or when the number names no file, and it
  // needs both width and height, so -1 by 30 gives nothing. Ids 16 and 17 mark the boundary: with
  // the same box, 16 gets nothing and 17 gets a hotspot. Not being placed, present or in the shown
  // scene and location, or being carried, rules out both.
  const std::vector<MakeCase> cases = {
      {"sprite", kSpriteThing, kObjectPresent, 7, 100, -1, -1, kShownScene, kSceneLocation, 1, {184}},
      {"sprite beside a box", kSpriteThing, kObjectPresent, 7, 100, 40, 30, kShownScene, kSceneLocation,
       1, {184}},
      {"sprite number naming no file, beside a box: a hotspot", kSpriteThing, kObjectPresent,
       kUnnamedSpriteNumber, 100, 40, 30, kShownScene, kSceneLocation, 0, {184, 56}},
      {"sprite number naming no file", kSpriteThing, kObjectPresent, kUnnamedSpriteNumber, 100, -1,
       -1, kShownScene, kSceneLocation, -1, {184}},
      {"hotspot without sprite number", kSpriteThing, kObjectPresent, -1, 100, 40, 30, kShownScene,
       kSceneLocation, 0, {56}},
      {"hotspot with sprite number -2", kSpriteThing, kObjectPresent, -2, 100, 40, 30, kShownScene,
       kSceneLocation, 0, {56}},
      {"no box, no hotspot", kSpriteThing, kObjectPresent, -1, 100, -1, 30, kShownScene,
       kSceneLocation, -1, {}},
      {"character", 5, kObjectPresent, 7, 100, 40, 30, kShownScene, 0, -1, {}},
      {"id 16", 16, kObjectPresent, -1, 100, 40, 30, kShownScene, 0, -1, {}},
      {"id 17", 17, kObjectPresent, -1, 100, 40, 30, kShownScene, 0, 0, {56}},
      {"not placed", kSpriteThing, kObjectPresent, 7, -1, 40, 30, kShownScene, kSceneLocation, -1, {}},
      {"not present", kSpriteThing, 0, 7, 100, 40, 30, kShownScene, kSceneLocation, -1, {}},
      {"carried", kSpriteThing, kObjectPresent | kObjectCarried, 7, 100, 40, 30, kShownScene,
       kSceneLocation, -1, {}},
      {"other scene", kSpriteThing, kObjectPresent, 7, 100, 40, 30, kShownScene + 1, kSceneLocation, -1,
       {}},
      {"other location", location_object_id(0x20, 5), kObjectPresent, 7, 100, 40, 30,
       kShownScene, kSceneLocation, -1, {}},
  };
  for (const MakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both logs are emptied so that each case is judged on its own requests and calls.
    g_shell_fakes.allocs.clear();
    clear_neighbour_calls();
    // The location lies in the upper half of an id, so the small ids 5, 16 and 17 belong to
    // location 0 and need it as the current one. Otherwise they would be turned down for the wrong
    // reason.
    wr32(kTestLocation + kLocationNumber, static_cast<std::uint32_t>(c.location));
    const std::uint32_t object = make_scene_object(c.id);
    wr32(object + kObjectFlags, c.flags);
    wr16(object + kObjectSpriteNumber, static_cast<std::uint16_t>(c.sprite_number));
    wr32(object + kObjectX, static_cast<std::uint32_t>(c.x));
    wr16(object + kObjectWidth, static_cast<std::uint16_t>(c.width));
    wr16(object + kObjectHeight, static_cast<std::uint16_t>(c.height));
    wr8(object + kObjectScene, static_cast<std::uint8_t>(c.scene));
    set_up(object);
    EXPECT_EQ(rds32(object + kObjectSpriteState), c.state);
    // The pointer and the state must agree: the pointer is null exactly when the state is -1.
    EXPECT_EQ(rd32(object + kObjectSprite) != 0, c.state != -1);
    EXPECT_EQ(alloc_sizes(), c.allocated);
    // A number without a file is noticed after the sprite's memory was asked for but before the
    // sprite is created.
    if (c.sprite_number == kUnnamedSpriteNumber) {
      EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
    }
  }
}

TEST_F(ObjectSpriteTest, ANewSpriteIsNamedScaledPlacedShownSequencedAndLayered) {
  const std::uint32_t object = make_scene_object(kSpriteThing, 120, 300);
  wr16(object + kObjectSequence, 3);
  set_up(object);
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  ASSERT_NE(sprite, 0u);
  // Eight functions and eight calls in total: together with the argument checks below, which need
  // a first call of nearly all of them, this rules out repeated calls.
  EXPECT_EQ(calls_among({GameFn::sprite_file_name, GameFn::sprite_create,
                         GameFn::sprite_set_scale, GameFn::sprite_set_position,
                         GameFn::sprite_show, GameFn::sprite_set_sequence,
                         GameFn::sprite_set_script_value, GameFn::control_set_layer})
                .size(),
            8u);
  EXPECT_EQ(calls_of(GameFn::sprite_file_name)[0].arguments[1], 7u);
  EXPECT_EQ(calls_of(GameFn::sprite_create)[0].arguments[1], kSpriteFileName);
  // 256 is full scale, used here because the object is no walker and takes no scale from an area.
  EXPECT_EQ(calls_of(GameFn::sprite_set_scale)[0].arguments[1], 256u);
  EXPECT_EQ(calls_of(GameFn::sprite_set_position)[0].arguments[2], 300u);
  EXPECT_EQ(calls_of(GameFn::sprite_set_sequence)[0].arguments[1], 3u);
  EXPECT_EQ(calls_of(GameFn::sprite_set_script_value)[0].arguments[1], object);
  // This test sets no layer of its own, so the layer is the negated y: y 300 gives -300.
  EXPECT_EQ(static_cast<std::int32_t>(calls_of(GameFn::control_set_layer)[0].arguments[1]), -300);
}

TEST_F(ObjectSpriteTest, AHotspotCoversTheBoxAndIsNotChangedLater) {
  const std::uint32_t object = make_scene_object(kSpriteThing, 101, 300);
  // 0xFFFF is -1 in the 16-bit field: no sprite number, so the box decides.
  wr16(object + kObjectSpriteNumber, 0xFFFF);
  wr16(object + kObjectWidth, 41);
  wr16(object + kObjectHeight, 30);
  wr16(object + kObjectLayer, 12);
  set_up(object);
  const std::vector<RecordedCall> made = calls_of(GameFn::create_control);
  ASSERT_EQ(made.size(), 1u);
  // Left is x minus half the width rounded down; right is left plus the width.
  EXPECT_EQ(words(made[0], 6), (std::vector<std::uint32_t>{rd32(object + kObjectSprite),
                                                           kScreenRoot, 81, 270, 122, 300}));
  // An explicit layer replaces the y value: 12 gives -12, not -300.
  EXPECT_EQ(static_cast<std::int32_t>(calls_of(GameFn::control_set_layer)[0].arguments[1]), -12);
  // The hotspot already exists, so a second set-up neither makes another control nor sets the
  // layer again.
  set_up(object);
  EXPECT_EQ(calls_of(GameFn::create_control).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::control_set_layer).size(), 1u);
}

TEST_F(ObjectSpriteTest, FailedAllocationsLeaveTheObjectWithoutSpriteOrControl) {
  poke_text(0x500671, "no sprite %x\n");
  const std::uint32_t object = make_scene_object(kSpriteThing);
  // Only these two sizes fail. Failing every request would also starve the node pool of the lists,
  // and the test would no longer be about sprites and controls.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) {
    return size == kObjectSpriteBytes || size == UiControl::kBytes;
  };
  // The box gives the routine something to fall back on, so both failures are met in one run.
  wr16(object + kObjectWidth, 40);
  wr16(object + kObjectHeight, 30);
  set_up(object);
  EXPECT_EQ(rd32(object + kObjectSprite), 0u);
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
  EXPECT_TRUE(calls_of(GameFn::create_control).empty());
  // The sprite is tried first and the control after it fails, so one call makes both requests.
  EXPECT_EQ(alloc_sizes(), (std::vector<std::uint32_t>{184, 56}));
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{0x500671, kSpriteThing}}));
}

TEST_F(ObjectSpriteTest, AWalkerTakesItsAreasScaleOrKeepsItsOwnOrFullScaleDuringARebuild) {
  struct Case {
    std::string name;
    std::uint8_t rebuild;
    std::uint32_t area_found;
    // Empty means that the scale is left as it was, which is different from setting it to 256.
    std::vector<std::uint32_t> scales;  // given to sprite_set_scale
    std::int32_t area;                  // +196 afterwards
  };
  // In an area, the walker takes scale 150 and area 6. Outside every area nothing is written.
  // While a rebuild is pending the area is not used although one would be found: the scale becomes
  // 256 and the stored area stays.
  const std::vector<Case> cases = {
      {"in an area", 0, 1, {150}, 6},
      {"outside every area", 0, 0, {}, -5},
      {"rebuild pending", 1, 1, {256}, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t object = make_scene_object(kSpriteThing);
    wr8(object + kObjectKind, kWalkerObject);
    // -5 is a marker that the faked lookup never writes, so finding it afterwards proves that the
    // field was left alone.
    wr32(object + kObjectWalkArea, static_cast<std::uint32_t>(-5));
    give_sprite(object);
    wr8(kTestLocation + kLocationRebuildPending, c.rebuild);
    // The lookup answers through pointers: the area goes to its fourth argument and the scale to
    // its fifth, and neither is written when nothing is found. The lambda refers to the current
    // case, so it has to be installed anew on each pass.
    fake_neighbour(GameFn::locate_walk_area, [&c](const RecordedCall& call) -> std::uint32_t {
      if (c.area_found == 0) return 0;
      wr32(call.arguments[3], 6);
      wr32(call.arguments[4], 150);
      return 1;
    });
    // The log keeps the calls of earlier cases, so only those after this mark are looked at.
    const std::size_t before = calls_of(GameFn::sprite_set_scale).size();
    set_up(object);
    std::vector<std::uint32_t> scales;
    const std::vector<RecordedCall> calls = calls_of(GameFn::sprite_set_scale);
    for (std::size_t k = before; k < calls.size(); ++k) scales.push_back(calls[k].arguments[1]);
    EXPECT_EQ(scales, c.scales);
    EXPECT_EQ(rds32(object + kObjectWalkArea), c.area);
  }
}

TEST_F(ObjectSpriteTest, TakenIntoThePanelTheSpriteGoesAndGivenBackNoneComes) {
  const std::uint32_t object = make_scene_object(kSpriteThing);
  const std::uint32_t sprite = give_sprite(object);
  set_list(LocationList::carried, {object});
  wr32(object + kObjectFlags, kObjectPresent | kObjectCarried);
  // The object is carried and its scene is 255, so it no longer belongs to the shown scene.
  wr8(object + kObjectScene, 255);
  set_up(object);
  // The sprite is deleted first with a second argument of 0, and its memory is then released
  // separately; the release log must hold it exactly once.
  EXPECT_EQ(words(calls_of(GameFn::sprite_delete).at(0), 2), (std::vector<std::uint32_t>{sprite, 0}));
  EXPECT_EQ(g_shell_fakes.releases, (std::vector<std::uint32_t>{sprite}));
  EXPECT_EQ(rd32(object + kObjectSprite), 0u);
  EXPECT_EQ(rds32(object + kObjectSpriteState), -1);
  EXPECT_EQ(list_of(LocationList::carried), (std::vector<std::uint32_t>{object}));

  // Only the carried flag is taken away and the scene stays 255. The object therefore leaves the
  // carried list but still gets no sprite until it has a place in the shown scene.
  wr32(object + kObjectFlags, kObjectPresent);
  set_up(object);
  EXPECT_EQ(rd32(object + kObjectSprite), 0u);
  EXPECT_TRUE(list_of(LocationList::carried).empty());
  EXPECT_EQ(calls_of(GameFn::sprite_create).size(), 0u);
}

TEST_F(ObjectSpriteTest, SequenceValuesStartHideOrRunTheirSequence) {
  struct Case {
    std::int16_t value;
    std::vector<GameFn> calls;
  };
  // The sprite is shown first in every case. Values of -2 and below then hide it; -1 and sequence
  // numbers set a sequence instead.
  const std::vector<Case> cases = {
      {-1, {GameFn::sprite_show, GameFn::sprite_set_sequence}},
      {-2, {GameFn::sprite_show, GameFn::sprite_hide}},
      {-7, {GameFn::sprite_show, GameFn::sprite_hide}},
      {9, {GameFn::sprite_show, GameFn::sprite_set_sequence}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::uint32_t object = make_scene_object(kSpriteThing);
    wr16(object + kObjectSequence, static_cast<std::uint16_t>(c.value));
    give_sprite(object);
    // Calls from earlier cases and from the preparation above are skipped by starting at this
    // count.
    const std::size_t before = neighbour_calls().size();
    set_up(object);
    std::vector<GameFn> seen;
    std::vector<std::uint32_t> sequences;
    for (std::size_t k = before; k < neighbour_calls().size(); ++k) {
      const RecordedCall& call = neighbour_calls()[k];
      if (call.function == GameFn::sprite_show || call.function == GameFn::sprite_hide ||
          call.function == GameFn::sprite_set_sequence)
        seen.push_back(call.function);
      if (call.function == GameFn::sprite_set_sequence) sequences.push_back(call.arguments[1]);
    }
    EXPECT_EQ(seen, c.calls);
    // -1 starts sequence 0, while 9 is passed on as it is. The hiding values set no sequence, so
    // there is no number to compare.
    if (c.value >= -1) {
      EXPECT_EQ(sequences, (std::vector<std::uint32_t>{c.value == -1 ? 0u : 9u}));
    }
  }
}

TEST_F(ObjectSpriteTest, TheTimedListAndTheResultWordFollowThePeriod) {
  wr32(kGameClock, 1000);
  const std::uint32_t other = make_scene_object(location_object_id(0x30));
  // With another object already on the list, the order shows that a new one is pushed to the
  // front.
  set_list(LocationList::timed, {other});

  const std::uint32_t timed = make_scene_object(kSpriteThing);
  wr16(timed + kObjectPeriod, 5);
  const std::uint32_t node = set_up(timed);
  EXPECT_EQ(node, head_of(LocationList::timed));
  EXPECT_EQ(list_of(LocationList::timed), (std::vector<std::uint32_t>{timed, other}));
  // The due time is the clock plus 291 for each unit of the period: 1000 + 5 * 291 = 2455.
  EXPECT_EQ(rd32(timed + kObjectTime), 1000u + 5 * 291);
  wr32(kGameClock, 2000);
  EXPECT_EQ(set_up(timed), node);  // found, not pushed again
  // The time is counted again from the new clock, 2000 + 1455 = 3455, although the list node is
  // reused.
  EXPECT_EQ(rd32(timed + kObjectTime), 2000u + 5 * 291);

  // A period of 0 keeps the membership and the due time.
  wr16(timed + kObjectPeriod, 0);
  wr32(kGameClock, 3000);
  // With nothing to do on the timed list, the result word is the object itself and not a list
  // node.
  EXPECT_EQ(set_up(timed), timed);
  EXPECT_EQ(rd32(timed + kObjectTime), 2000u + 5 * 291);
  EXPECT_EQ(list_of(LocationList::timed).size(), 2u);

  // A period of -1 leaves the list alone even when the object leaves.
  wr16(timed + kObjectPeriod, 0xFFFF);
  // Without the present flag the object counts as leaving, which is the case the rest of this test
  // is about.
  wr32(timed + kObjectFlags, 0);
  EXPECT_EQ(set_up(timed), 0xFFFFFFFFu);
  EXPECT_EQ(list_of(LocationList::timed).size(), 2u);

  // Leaving with a period: the removal's new head, and 0 when it was not there.
  wr16(timed + kObjectPeriod, 5);
  const std::uint32_t new_head = set_up(timed);
  EXPECT_EQ(new_head, head_of(LocationList::timed));
  EXPECT_EQ(list_of(LocationList::timed), (std::vector<std::uint32_t>{other}));
  // The object is already off the list, so nothing is removed and the result is 0. The same 0
  // below has another cause: there the removal succeeds but leaves no head.
  EXPECT_EQ(set_up(timed), 0u);
  wr32(other + kObjectFlags, 0);
  wr16(other + kObjectPeriod, 5);
  EXPECT_EQ(set_up(other), 0u);  // the list became empty
  EXPECT_TRUE(list_of(LocationList::timed).empty());
}

TEST_F(ObjectSpriteTest, TheSceneListsFollowTheFlagsAndTheBox) {
  const std::uint32_t boxed = make_scene_object(kSpriteThing);
  wr16(boxed + kObjectWidth, 10);
  wr16(boxed + kObjectHeight, 10);
  wr32(boxed + kObjectTalkSecond, 95);
  const std::uint32_t walker = make_scene_object(location_object_id(0x21));
  wr8(walker + kObjectKind, kWalkerObject);
  wr32(walker + kObjectTalkSecond, 95);
  // This object asks for talk second 95 like the other two, so its absence from that list comes
  // from its id, which lies outside the scene's location.
  const std::uint32_t unlisted = make_scene_object(0x5F0100);
  wr32(unlisted + kObjectTalkSecond, 95);
  wr32(walker + kObjectFlags, kObjectPresent | kObjectAccompanying);
  for (const std::uint32_t object : {boxed, walker, unlisted}) set_up(object);
  // Objects appear in the order they were set up. The walker has a list of its own and is
  // therefore missing from the sprites, while the unlisted object is still among them.
  EXPECT_EQ(list_of(LocationList::boxed), (std::vector<std::uint32_t>{boxed}));
  EXPECT_EQ(list_of(LocationList::talk_95), (std::vector<std::uint32_t>{boxed, walker}));
  EXPECT_EQ(list_of(LocationList::sprites), (std::vector<std::uint32_t>{boxed, unlisted}));
  EXPECT_EQ(list_of(LocationList::walkers), (std::vector<std::uint32_t>{walker}));
  EXPECT_EQ(list_of(LocationList::accompanying), (std::vector<std::uint32_t>{walker}));

  // Leaving the scene takes them off the boxed objects and walkers only; the
  // accompanying list follows the flag alone.
  for (const std::uint32_t object : {boxed, walker}) {
    // Only the scene changes here; the flags, the box and the talk second stay, so whatever leaves
    // a list does so because of the scene.
    wr8(object + kObjectScene, kShownScene + 1);
    set_up(object);
  }
  EXPECT_TRUE(list_of(LocationList::boxed).empty());
  EXPECT_TRUE(list_of(LocationList::walkers).empty());
  EXPECT_EQ(list_of(LocationList::talk_95).size(), 2u);
  EXPECT_EQ(list_of(LocationList::sprites).size(), 2u);
  EXPECT_EQ(list_of(LocationList::accompanying), (std::vector<std::uint32_t>{walker}));
  // The walker is still in the other scene, so clearing the flag is what takes it off the
  // accompanying list.
  wr32(walker + kObjectFlags, kObjectPresent);
  set_up(walker);
  EXPECT_TRUE(list_of(LocationList::accompanying).empty());
}

TEST_F(ObjectSpriteTest, AnAreaObjectIsUsedByEveryPlacedObjectStandingInItsArea) {
  const std::uint32_t first = make_scene_object(location_object_id(0x40));
  const std::uint32_t elsewhere = make_scene_object(location_object_id(0x41));
  const std::uint32_t second = make_scene_object(location_object_id(0x42));
  // Two objects share area 6 with one from area 2 between them, so the test shows both that the
  // others are skipped and that the walk through the placed list goes on afterwards.
  wr32(first + kObjectWalkArea, 6);
  wr32(elsewhere + kObjectWalkArea, 2);
  wr32(second + kObjectWalkArea, 6);
  set_list(LocationList::placed, {first, elsewhere, second});
  const std::uint32_t area = make_scene_object(location_object_id(0x50));
  wr8(area + kObjectKind, kAreaObject);
  // The area object itself is located in area 6, the number its users are matched against.
  fake_neighbour(GameFn::locate_walk_area, [](const RecordedCall& call) -> std::uint32_t {
    wr32(call.arguments[3], 6);
    return 1;
  });
  set_up(area);
  EXPECT_EQ(list_of(LocationList::area_objects), (std::vector<std::uint32_t>{area}));
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kAreaObjectFormat, rd32(area)}}));
  // Only the meaningful leading words of each call are kept: two for running pending actions, six
  // for an action.
  std::vector<std::vector<std::uint32_t>> requests;
  for (const RecordedCall& call :
       calls_among({GameFn::object_run_pending, GameFn::object_do_action}))
    requests.push_back(words(call, call.function == GameFn::object_run_pending ? 2 : 6));
  const std::uint32_t none = 0xFFFFFFFF;
  // The two calls come in pairs for each object: its pending actions are run before the area
  // object is used on it. The action names the user by its id, the first word of its record, and
  // leaves the last three arguments at -1.
  EXPECT_EQ(requests, (std::vector<std::vector<std::uint32_t>>{
                          {first, 2},
                          {area, 0, rd32(first), none, none, none},
                          {second, 2},
                          {area, 0, rd32(second), none, none, none}}));
  // Registered once: a second set-up prints nothing more.
  set_up(area);
  EXPECT_EQ(g_service_fakes.prints.size(), 1u);
}

TEST_F(ObjectSpriteTest, HasFlagsAnswersInTheLowByteOverTheFlagWord) {
  const std::uint32_t object = make_scene_object(kSpriteThing);
  wr32(object + kObjectFlags, 0x12345640);
  // The low byte of the flag word is replaced by the answer and the rest is left over: 0x12345640
  // gives 0x12345601 for a set flag and 0x12345600 for a clear one. Both are nonzero, so a caller
  // has to test the low byte alone.
  EXPECT_EQ(game_call<GameFn::object_has_flags>(object, kObjectCarried), 0x12345601u);
  EXPECT_EQ(game_call<GameFn::object_has_flags>(object, 0x80u), 0x12345600u);
}

}  // namespace
