// Location-bound records: the scene an object was moved into and a scene's
// changed placement, each kept per location, and the walk over the objects
// moved into a scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/record_pool_test.h"

namespace {

// Guest addresses of two message texts. The first word of a recorded print is compared with them,
// so that other prints are left out of the expected sequence.
constexpr std::uint32_t kDroppedLine = 0x5010CF;
constexpr std::uint32_t kMovedLine = 0x5010F3;

using Lines = std::vector<std::vector<std::uint32_t>>;

class LocationBoundRecords : public PoolTest {
 protected:
  // Gives -1 when the current location has no record for the object.
  static std::int32_t value_of(std::int32_t id) {
    return game_call<GameFn::object_ext8_value>(id);
  }
  // Reached only through a pointer in the game's data: through the map.
  static std::int32_t compare(std::int32_t id, std::int32_t value) {
    // The guest result is unsigned; the cast lets a test compare it with -1.
    return static_cast<std::int32_t>(
        game_call_address(guest_address_of(GameFn::object_ext8_compare), id, value));
  }
  // The game keeps the position of the walk between calls, so the answer depends on the calls made
  // before, not just on the arguments.
  static std::int32_t next(std::int32_t value, std::int32_t location = 3) {
    return game_call<GameFn::object_ext8_next>(value, location);
  }
  // A kind-8 record of `owner` in location 3 with its value.
  static std::uint32_t moved(std::int32_t owner, std::int32_t value) {
    const std::uint32_t record = add_record(owner, PoolKind::ext8, 3);
    wr32(record + kExt8Value, static_cast<std::uint32_t>(value));
    return record;
  }
  std::vector<std::int32_t> walk(std::int32_t value, int calls) {
    std::vector<std::int32_t> owners;
    for (int i = 0; i < calls; ++i) owners.push_back(next(value));
    return owners;
  }
};

// The object's scene byte is 3. Adding 255 makes a record with value 255 that remembers scene 3.
// Adding 3 then puts object 0x10001 back where it began, so its record goes and the value reads
// -1; adding 3 once more finds no record and makes a second one. Character 5 has its single record
// updated each time.
TEST_F(LocationBoundRecords, AnObjectBackInItsFirstSceneLosesItsRecordButACharacterKeepsIt) {
  const struct {
    std::int32_t id;
    std::vector<std::int32_t> values_after;  // after adding 255, 3, 3; -1 no record
    std::size_t records_made;
  } cases[] = {
      {0x10001, {255, -1, 3}, 2},
      {5, {255, 3, 3}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Both the pool and the recorded prints are emptied, or the second case would see the records
    // and messages of the first.
    wr32(kPoolRecords, 0);
    g_service_fakes = {};
    const std::uint32_t object = make_object(c.id);
    wr8(object + kObjectScene, 3);
    std::vector<std::int32_t> values;
    std::vector<std::uint32_t> records;
    for (const std::int32_t value : {255, 3, 3}) {
      game_call<GameFn::object_ext8_add>(object, value);
      values.push_back(value_of(c.id));
      // Addresses are gathered after every add, so a record that is dropped later still counts. A
      // replacement counts as a second record because it has an address not seen before.
      for (const std::uint32_t record : pool_records())
        if (std::find(records.begin(), records.end(), record) == records.end())
          records.push_back(record);
    }
    EXPECT_EQ(values, c.values_after);
    EXPECT_EQ(records.size(), c.records_made);
    const std::uint32_t record = pool_records().at(0);
    // After the last add, location, remembered scene and value are all 3, for the object and the
    // character alike.
    EXPECT_EQ(peek_bytes(record, 28), FieldBytes(28)
                                          .set(0, 4, c.id)
                                          .set(4, 4, 8)
                                          .set(16, 4, 3)
                                          .set(20, 4, 3)
                                          .set(24, 4, 3)
                                          .bytes());
    const auto id = static_cast<std::uint32_t>(c.id);
    // Ids below 16 are treated as characters here. For the other object the second add prints the
    // dropped line in place of the moved line.
    const Lines moves = c.id >= 16 ? Lines{{kMovedLine, id, 255}, {kDroppedLine, id, 3},
                                           {kMovedLine, id, 3}}
                                   : Lines{{kMovedLine, id, 255}, {kMovedLine, id, 3},
                                           {kMovedLine, id, 3}};
    Lines lines;
    for (const auto& line : g_service_fakes.prints)
      if (line[0] == kMovedLine || line[0] == kDroppedLine) lines.push_back(line);
    EXPECT_EQ(lines, moves);
  }
}

// The comparison gives 1 for the recorded value and 0 for another value or when this location has
// no record. Asking for -1 while a record exists gives -1, so callers must not take every nonzero
// answer for a match.
TEST_F(LocationBoundRecords, ARecordIsSeenOnlyInItsLocation) {
  const std::uint32_t object = make_object(0x10001);
  wr8(object + kObjectScene, 0xFF);  // no scene: the stamp is -1
  game_call<GameFn::object_ext8_add>(object, 7);
  const std::uint32_t record = pool_records().at(0);
  EXPECT_EQ(rds32(record + kExt8Stamp), -1);

  const struct {
    std::int32_t location, asked;
    std::int32_t value, compared;
  } cases[] = {
      {3, 7, 7, 1}, {3, -1, 7, -1}, {3, 255, 7, 0}, {3, 6, 7, 0}, {4, 7, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.location << " " << c.asked);
    enter_location(c.location);
    EXPECT_EQ(value_of(0x10001), c.value);
    EXPECT_EQ(compare(0x10001, c.asked), c.compared);
  }

  enter_location(4);
  game_call<GameFn::object_ext8_remove>(0x10001);
  EXPECT_EQ(pool_records(), std::vector<std::uint32_t>{record}) << "another location's record";
  enter_location(3);
  game_call<GameFn::object_ext8_remove>(0x10001);
  EXPECT_TRUE(pool_records().empty());
  EXPECT_EQ(compare(0x10001, 7), 0);
  // A second removal finds no record and has to return normally.
  game_call<GameFn::object_ext8_remove>(0x10001);
}

// A walk that runs past its last match answers -1 once, and the call after that starts again from
// the front. For values 2, 9 and 2 four calls asking for 2 give 40, 42, -1 and 40.
TEST_F(LocationBoundRecords, TheWalkGivesEachMovedObjectOnceThenOneMinusOne) {
  {
    SCOPED_TRACE("two matches, the second last in the list");
    moved(40, 2);
    moved(41, 9);
    moved(42, 2);
    EXPECT_EQ(walk(2, 4), (std::vector<std::int32_t>{40, 42, -1, 40}));
  }
  {
    SCOPED_TRACE("a match followed by records that do not match");
    wr32(kPoolRecords, 0);
    moved(43, 5);
    moved(44, 6);
    add_record(45, PoolKind::ext8, 4);  // value 0, another location
    // The new record stands last in the list, and its value is set to 5 so that only its location
    // keeps it out of the walk for location 3.
    wr32(pool_records().back() + kExt8Value, 5);
    EXPECT_EQ(walk(5, 3), (std::vector<std::int32_t>{43, -1, 43}));
    // The call before stopped at 43, so the search goes on behind it, passes 44 for its value and
    // finds 45, which belongs to location 4.
    EXPECT_EQ(next(5, 4), 45) << "the location does not start the walk afresh";
    EXPECT_EQ(next(5, 4), -1);
  }
  {
    SCOPED_TRACE("a walk that ended on the last record without its -1");
    wr32(kPoolRecords, 0);
    moved(46, 2);
    moved(47, 1);
    EXPECT_EQ(next(1), 47);
    // Record 47 was the end of the list, so the -1 is still owed and goes to the next caller, even
    // though that one asks for another value. Only the second call reaches 46.
    EXPECT_EQ(walk(2, 2), (std::vector<std::int32_t>{-1, 46}));
  }
  wr32(kPoolRecords, 0);
  EXPECT_EQ(next(2), -1) << "an empty pool";
}

// Builds placements of two kinds: loose ones that are handed to save and restore, and ones inside
// the current location's scene list, which supply defaults.
class ScenePlacements : public PoolTest {
 protected:
  // A placement in the test's records with every byte set to `fill`, and
  // its scene number.
  std::uint32_t placement(std::int16_t scene, std::uint8_t fill) {
    const std::uint32_t at = fixture_block(kPlacementBytes);
    for (std::uint32_t i = 0; i < kPlacementBytes; ++i) wr8(at + i, fill);
    // Written after the fill, which would otherwise overwrite it. A negative number keeps its
    // bits: -2 is stored as 0xFFFE.
    wr16(at + kPlacementId, static_cast<std::uint16_t>(scene));
    return at;
  }
  // A `LocationScene` of the current location's scene list.
  std::uint32_t add_scene(std::int32_t number, std::uint8_t fill) {
    // The number goes into the scene and into the placement inside it, so both agree. The caller
    // gets the address of the placement, not of the scene.
    const std::uint32_t scene = fixture_block(48);
    wr32(scene + kSceneNumber, static_cast<std::uint32_t>(number));
    for (std::uint32_t i = 0; i < kPlacementBytes; ++i) wr8(scene + kScenePlacement + i, fill);
    wr16(scene + kScenePlacement + kPlacementId, static_cast<std::uint16_t>(number));
    // The list head is stored again after the append, because the first append turns an empty list
    // into one with a head.
    wr32(kCurrentLocationScenes, game_call<GameFn::list_append>(rd32(kCurrentLocationScenes), scene));
    return scene + kScenePlacement;
  }
  static void save(std::uint32_t placement) { game_call<GameFn::object_ext16_save>(placement); }
  static void restore(std::uint32_t placement) {
    game_call<GameFn::object_ext16_restore>(placement);
  }
};

// Filler bytes of 0x77 mark what must not be copied. The word 0x77777785 leaves just 0x85 in the
// record, and 0x77030201 leaves the bytes 1, 2 and 3. The 16-bit scene number -2 is widened with
// its sign to 32 bits.
TEST_F(ScenePlacements, ASavedPlacementKeepsEveryFieldInItsWidth) {
  const std::uint32_t changed = placement(-2, 0);
  const Bytes fields = FieldBytes(36)
                           .set(0, 2, -2)
                           .set(2, 2, 0x7777)  // not copied
                           .set(4, 4, 0x11223344)
                           .set(8, 4, 0x77777785)  // one byte copied
                           .set(28, 2, 12)
                           .set(30, 2, 13)
                           .set(32, 4, 0x77030201)
                           .bytes();
  poke_bytes(changed, fields);
  // Sixteen different bytes, 0xA0 to 0xAF, so that a copy that is shifted or cut short shows.
  for (std::uint32_t i = 0; i < 16; ++i) wr8(changed + 12 + i, static_cast<std::uint8_t>(0xA0 + i));

  save(changed);

  ASSERT_EQ(pool_records().size(), 1u);
  const std::uint32_t record = pool_records()[0];
  Bytes expected = FieldBytes(56)
                       .set(0, 4, -2)
                       .set(4, 4, 16)
                       .set(16, 4, 3)
                       .set(20, 4, -2)
                       .set(24, 4, 0x11223344)
                       .set(28, 1, 0x85)
                       .set(48, 2, 12)
                       .set(50, 2, 13)
                       .set(52, 3, 0x030201)
                       .bytes();
  // The run moves from offset 12 of the placement to offset 32 of the record.
  for (std::uint32_t i = 0; i < 16; ++i) expected[32 + i] = static_cast<std::uint8_t>(0xA0 + i);
  EXPECT_EQ(peek_bytes(record, 56), expected);
  // Only the low byte of the answer is compared; the upper bits carry no meaning for this test.
  EXPECT_EQ(game_call<GameFn::object_has_ext16>(-2) & 0xFF, 1u);

  // Back into the scene's placement as the set-up reads it: the copied
  // fields come back, the bytes between them stay.
  const std::uint32_t shown = placement(-2, 0x55);
  restore(shown);
  Bytes restored = fields;
  restored[2] = restored[3] = 0x55;
  restored[9] = restored[10] = restored[11] = 0x55;
  restored[35] = 0x55;
  for (std::uint32_t i = 0; i < 16; ++i) restored[12 + i] = static_cast<std::uint8_t>(0xA0 + i);
  EXPECT_EQ(peek_bytes(shown, 36), restored);

  enter_location(4);
  EXPECT_EQ(game_call<GameFn::object_has_ext16>(-2) & 0xFF, 0u);
  const std::uint32_t elsewhere = placement(-2, 0x55);
  const Bytes before = peek_bytes(elsewhere, 36);
  restore(elsewhere);
  EXPECT_EQ(peek_bytes(elsewhere, 36), before) << "no record in this location";
}

TEST_F(ScenePlacements, FieldsWithoutAValueKeepTheScenesDefaultsOrTheLastSavedValue) {
  // Scene 6 stands in front with zeros, so taking the first scene in the list instead of the
  // matching one would give wrong defaults.
  add_scene(6, 0);
  const std::uint32_t defaults = add_scene(7, 0);
  wr16(defaults + kPlacementFirstText, 7);
  wr16(defaults + kPlacementSecondText, 8);
  wr8(defaults + kPlacementObjectsHidden, 1);
  wr8(defaults + kPlacementPanelButton, 2);
  wr8(defaults + kPlacementPanelState, 3);

  const struct {
    const char* what;
    std::int16_t scene;
    std::vector<std::uint32_t> marked_after;  // +48, +50, +52, +53, +54
  } cases[] = {
      {"the scene's defaults", 7, {7, 8, 1, 2, 3}},
      {"no scene in the list", 9, {0xFFFF, 0xFFFF, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With every byte 0xFF each field reads as -1 in its own width, which stands for no value. A
    // new record then takes the listed scene's defaults; without such a scene the two texts stay
    // 0xFFFF and the three bytes become 0.
    const std::uint32_t unmarked = placement(c.scene, 0xFF);  // every field without a value
    save(unmarked);
    const std::uint32_t record = pool_records().back();
    EXPECT_EQ((std::vector<std::uint32_t>{rd16(record + 48), rd16(record + 50), rd8(record + 52),
                                          rd8(record + 53), rd8(record + 54)}),
              c.marked_after);
  }

  // A later save with values, then one without: the values stay.
  const std::uint32_t with_values = placement(9, 0);
  wr16(with_values + kPlacementFirstText, 21);
  wr16(with_values + kPlacementSecondText, 22);
  save(with_values);
  const std::uint32_t without = placement(9, 0xFF);
  // The one field with a value in this save: the last byte becomes 4 while 21, 22, 0 and 0 stay
  // from the save before.
  wr8(without + kPlacementPanelState, 4);
  save(without);
  const std::uint32_t record = pool_records().back();
  // The two are for scenes 7 and 9; the later saves for scene 9 updated its record instead of
  // adding more.
  EXPECT_EQ(pool_records().size(), 2u) << "one record per scene and location";
  EXPECT_EQ((std::vector<std::uint32_t>{rd16(record + 48), rd16(record + 50), rd8(record + 52),
                                        rd8(record + 53), rd8(record + 54)}),
            (std::vector<std::uint32_t>{21, 22, 0, 0, 4}));
  EXPECT_EQ(rds32(record + 24), -1) << "the entry action's object is always copied";
}

}  // namespace
