/*
 * Runs location_load over made-up resources and compares the guest memory it leaves with what the
 * plan describes. A LocationPlan is turned into named blobs, the load goes through the game
 * function binding, and the fake resource store then tells which blobs were read, in what order,
 * and which blocks were not given back. Later tests take away or damage one blob at a time and
 * check how the game ends. The fakes are global, so a test that loads in rounds resets their
 * record before each round.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/location_objects/location_scene.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/field_bytes.h"
#include "tests/game/location_objects/scene_test.h"

namespace {


class LocationDataTest : public SceneTest {
 protected:
  // Location 3 with two views, scenes 5 and 2 (in this order) and one
  // index entry without a scene between them; scene 5 names A and B around
  // an empty entry, scene 2 only empty entries.
  static LocationPlan rich_plan() {
    LocationPlan plan;
    plan.views = {{10, 1}, {11, 2}};
    plan.texts = "HELLO";
    // Scene numbers index these records, so six is the least that gives scene 5 one. Record 2
    // keeps the plan's defaults, which the load test relies on when it expects -1 as the first
    // text of scene 2.
    plan.info.resize(6);
    SceneInfoPlan& five = plan.info[5];
    five.first_text = 7;
    five.second_text = 8;
    five.hidden = 1;
    five.panel_button = 2;
    five.id = 5;
    five.action_object = kFirstSceneObject;
    five.action_kind = -2;
    five.actor = 3;
    five.tool = -1;
    five.x = -1;
    five.y = 300;
    five.panel_state = 4;
    plan.index = {5, -1, 2};
    plan.objects[5] = {kFirstSceneObject, -1, kSecondSceneObject};
    plan.objects[2] = {-1, -1};
    return plan;
  }
  static void add_location(std::int32_t location, const LocationPlan& plan) {
    // Blobs are stored by name, so adding the same location again replaces the earlier plan's
    // resources.
    for (auto& [name, bytes] : location_resources(location, plan)) g_resource_blobs.blobs[name] = bytes;
  }
  // The rich plan's resources alone, nothing loaded or printed yet.
  static void fresh_rich_location() {
    // The blobs, the record of loads and the service fakes are all reset, so that nothing from one
    // damaged case reaches the next.
    g_resource_blobs.blobs.clear();
    forget_resource_loads();
    g_service_fakes = {};
    add_location(3, rich_plan());
  }
  static std::uint32_t load(std::int32_t location) {
    return game_call<GameFn::location_load>(location);
  }
  static std::uint32_t block_of(const std::string& name) {
    // The first load under a name is the one reported; 0 stands for a resource that was never
    // loaded.
    for (const BlobLoad& load : g_resource_blobs.loads)
      if (load.name == name) return load.block;
    return 0;
  }
  static std::vector<std::string> loaded_names() {
    std::vector<std::string> names;
    for (const BlobLoad& load : g_resource_blobs.loads) names.push_back(load.name);
    return names;
  }
};

TEST_F(LocationDataTest, ScenesFollowTheIndexWithTheirPlacementsAndObjects) {
  add_location(3, rich_plan());
  const std::uint32_t scenes = load(3);
  const std::vector<std::uint32_t> records = list_data(scenes);
  ASSERT_EQ(records.size(), 2u);

  // The header is followed by one 4-byte id for each object kept. Scene 5 has three entries, but
  // the empty one takes no room, which leaves two ids and 8 bytes.
  FieldBytes five(kSceneHeaderBytes + 8);
  five.set(0, 4, 5).set(4, 4, 2);
  // The placement part starts at offset 8. The action kind is a single byte here, so the plan's -2
  // appears as 0xFE.
  five.set(8 + 0, 2, 5).set(8 + 4, 4, kFirstSceneObject).set(8 + 8, 1, 0xFE).set(8 + 12, 4, 3);
  five.set(8 + 16, 4, -1).set(8 + 20, 4, -1).set(8 + 24, 4, 300);
  five.set(8 + 28, 2, 7).set(8 + 30, 2, 8).set(8 + 32, 1, 1).set(8 + 33, 1, 2).set(8 + 34, 1, 4);
  five.set(44, 4, kFirstSceneObject).set(48, 4, kSecondSceneObject);
  EXPECT_EQ(peek_bytes(records[0], five.bytes().size()), five.bytes());
  // A scene whose object entries are all empty still gets its record, with a count of 0.
  EXPECT_EQ(rds32(records[1] + kSceneNumber), 2);
  EXPECT_EQ(rd32(records[1] + kSceneObjectCount), 0u);
  EXPECT_EQ(rds16(records[1] + kScenePlacement + kPlacementFirstText), -1);

  // The spot table stays, its offsets turned into addresses; so does the
  // text block with its size. Everything else went back.
  const std::uint32_t spots = block_of(spot_table_name(3));
  const std::vector<SpotViewPlan> views = rich_plan().views;
  EXPECT_EQ(rd32(kTestLocation + kLocationSpots), spots);
  // View offsets lie 8 bytes apart, at +6 and +14. The resource holds them relative to its start,
  // so after loading each must be the block's address plus the planned offset.
  EXPECT_EQ(rd32(spots + 6), spots + spot_view_offset(views, 0));
  EXPECT_EQ(rd32(spots + 14), spots + spot_view_offset(views, 1));
  EXPECT_EQ(rd32(kTestLocation + kLocationTexts), block_of(text_block_name(3)));
  EXPECT_EQ(rd32(kTestLocation + kLocationTextBytes), 5u);
  EXPECT_EQ(unreleased_blobs(), (std::vector<std::uint32_t>{spots, block_of(text_block_name(3))}));
  EXPECT_TRUE(stray_releases().empty());
  EXPECT_FALSE(read_past_a_resource());
}

TEST_F(LocationDataTest, LocationsWithoutSpotsKeepTheRecordsResourceFields) {
  // For these numbers neither a spot table nor a text block may be asked for, though add_location
  // supplies whatever the plan describes.
  for (const std::int32_t location : {0, 10, 12}) {
    SCOPED_TRACE(location);
    LocationPlan plan;
    plan.info.resize(1);
    plan.index = {0};
    plan.objects[0] = {kFirstSceneObject};
    add_location(location, plan);
    forget_resource_loads();
    // Three different marks stand in the record's fields beforehand, so any write by the load
    // would show, even one that stores 0.
    wr32(kTestLocation + kLocationSpots, 0x1111);
    wr32(kTestLocation + kLocationTexts, 0x2222);
    wr32(kTestLocation + kLocationTextBytes, 0x3333);
    EXPECT_NE(load(location), 0u);
    // The names are compared in load order: scene info, index, then the object list of the one
    // scene.
    EXPECT_EQ(loaded_names(),
              (std::vector<std::string>{scene_info_name(location), scene_index_name(location),
                                        scene_objects_name(location, 0)}));
    EXPECT_EQ(rd32(kTestLocation + kLocationSpots), 0x1111u);
    EXPECT_EQ(rd32(kTestLocation + kLocationTexts), 0x2222u);
    EXPECT_EQ(rd32(kTestLocation + kLocationTextBytes), 0x3333u);
  }
}

TEST_F(LocationDataTest, AnIndexWithoutScenesGivesNoList) {
  LocationPlan plan;
  plan.index = {-1, -1};
  add_location(4, plan);
  EXPECT_EQ(load(4), 0u);
  EXPECT_EQ(unreleased_blobs().size(), 2u);  // the spot table and the text block
}

TEST_F(LocationDataTest, MissingResourcesAndMemoryEndTheGameAsDocumented) {
  struct Case {
    std::string name;
    std::string missing;  // the blob taken away
    AssertionFailure failure;
  };
  // In the object list case scene 2 loses its list while scene 5, which comes first in the index,
  // still has one. The last case names no blob, which selects the failing allocation instead.
  const std::vector<Case> cases = {
      {"spot table", spot_table_name(3),
       {0x4FEEAE, 0x4FEE8E, 0x4FEEC7, 0x4FEEB2, 208, 0x4FEEEB}},
      {"text block", text_block_name(3), {0x4FEF30, 0x4FEF19, 0x4FEF49, 0x4FEF34, 220, 0x4FEF6D}},
      {"scene info", scene_info_name(3), {0x4FEFB2, 0x4FEF93, 0x4FEFCB, 0x4FEFB6, 227, 0x4FEFEF}},
      {"scene object list", scene_objects_name(3, 2),
       {0x4FF0CB, 0x4FF0B2, 0x4FF0E4, 0x4FF0CF, 306, 0x4FF108}},
      {"scene index", scene_index_name(3),
       {0x4FF138, 0x4FF121, 0x4FF151, 0x4FF13C, 314, 0x4FF175}},
      {"no memory for a scene", "", {0x4FF05F, 0x4FF049, 0x4FF078, 0x4FF063, 268, 0x4FF09C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_rich_location();
    g_resource_blobs.blobs.erase(c.missing);
    // Only the size for two objects fails, which is the record of scene 5; the condition on the
    // empty name keeps memory available in the cases that lack a resource.
    g_shell_fakes.alloc_fails_for = [&c](std::uint32_t size) {
      return c.missing.empty() && size == kSceneHeaderBytes + 8;
    };
    arm_assertion(c.failure);
    expect_game_end([] { load(3); });
    expect_assertion(c.failure);
  }
}

TEST_F(LocationDataTest, DamagedLocationDataIsMalformedAndNamed) {
  struct Case {
    std::string name;
    std::string resource;
    std::function<void(Bytes&)> damage;
    std::string named = "";  // the resource the end names, when not the damaged one
  };
  // Writes the value low byte first over four existing bytes; the blob is not grown, so the
  // position must leave room for all four.
  const auto put32 = [](Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  // The spot offsets are tried one past the end, exactly at the end, and at 2 + 8 + 3 = 13, which
  // falls inside the second 8-byte entry. The other cases raise a count or cut a blob in the
  // middle of a record, so that reading on would leave the resource.
  const std::vector<Case> cases = {
      {"spot record past the table", spot_table_name(3),
       [&](Bytes& b) { put32(b, 6, static_cast<std::uint32_t>(b.size() + 1)); }},
      {"spot record behind the table's end", spot_table_name(3),
       [&](Bytes& b) { put32(b, 6, static_cast<std::uint32_t>(b.size())); }},
      {"spot record over the entries", spot_table_name(3),
       [&](Bytes& b) { put32(b, 6, 2 + 8 + 3); }},
      {"spot sets past the table", spot_table_name(3),
       [&](Bytes& b) { b[spot_view_offset(rich_plan().views, 1) + 28] = 3; }},
      {"more spot entries than the table holds", spot_table_name(3),
       [](Bytes& b) { b[0] = 200; }},
      {"no spot count", spot_table_name(3), [](Bytes& b) { b.resize(1); }},
      {"scene info too short for scene 5", scene_info_name(3),
       [](Bytes& b) { b.resize(5 * kSceneInfoRecordBytes + 44); }},
      {"negative scene number", scene_index_name(3),
       [&](Bytes& b) { put32(b, 2, static_cast<std::uint32_t>(-5)); }, scene_info_name(3)},
      {"part of an index entry", scene_index_name(3), [](Bytes& b) { b.resize(b.size() + 3); }},
      {"part of an object entry", scene_objects_name(3, 5),
       [](Bytes& b) { b.resize(b.size() - 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_rich_location();
    // An object list for scene -5 is present so that the negative number cannot end the game as a
    // missing list; the end must name the scene info instead.
    g_resource_blobs.blobs[scene_objects_name(3, -5)] = scene_object_list({});
    c.damage(g_resource_blobs.blobs[c.resource]);
    expect_game_end([] { load(3); });
    expect_malformed(c.named.empty() ? c.resource : c.named, "location_load");
    // Besides ending, the load must notice the damage before it reads outside the blob.
    EXPECT_FALSE(read_past_a_resource());
  }
}

}  // namespace
