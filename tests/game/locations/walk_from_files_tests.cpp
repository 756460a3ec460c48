// A walk end to end: the view's palette and walk areas read from loose files
// of a temporary game root through the resource layer, then a route searched
// for an object and handed to its sprite.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/walk_area_records.h"
#include "game/records/sprite_record.h"
#include "game/shell/palette.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/walk_area_test.h"

namespace {

constexpr std::uint32_t kEndToEndLocation = 0x00900000;
// One scratch block carries all the records of the test: the view table at its start, the view
// 0x100 after it, the walker at +0x1000 and the sprite at +0x2000.
constexpr std::uint32_t kEndToEndRecords = 0x00910000;
constexpr std::uint32_t kEndToEndTarget = 0x00920000;
constexpr std::uint32_t kEndToEndArrival = 0x004A9237;

class WalkFromFiles : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    poke_compass_headings();
    // The shared upper half of the palette is in place; the screen is not
    // cleared here.
    wr32(kUpperHalfLoaded, 1);
    neighbours_.fake(GameFn::clear_screen, 1);
    // Copies the route out of guest memory while the call runs. Argument 1 is the number of stops
    // and argument 2 the address of the first; stops lie 16 bytes apart, with 32-bit x and y at 0
    // and 4 and two 16-bit values at 8 and 12.
    neighbours_.fake(GameFn::sprite_follow_path, 4, [this](const RecordedCall& call) {
      followed_.clear();
      for (std::uint32_t i = 0; i < call.arguments[1]; ++i) {
        const std::uint32_t point = call.arguments[2] + 16 * i;
        followed_.push_back({rds32(point), rds32(point + 4), rds16(point + 8), rds16(point + 12)});
      }
      return 0u;
    });
    neighbours_.fake(GameFn::sprite_path_set_callback, 3);

    wr32(kCurrentLocation, kEndToEndLocation);
    wr32(kEndToEndLocation + kLocationNumber, kWalkLocation);
    wr32(kEndToEndLocation + kLocationScene, kWalkView);
    // The location points to this table, whose one entry pairs kWalkView with the view record, and
    // that record names the two resources. The numbers set here have to match the arguments of
    // load_location_areas in the test.
    const ViewTable table(kEndToEndRecords);
    const LocationView view(kEndToEndRecords + 0x100);
    table.count().set(1);
    table.view_id(0).set(kWalkView);
    table.view(0).set(view.address());
    poke_text(view.palette_name(), kPaletteResourceName);
    poke_text(view.area_name(), kAreaResourceName);
    wr32(kEndToEndLocation + kLocationSpots, table.address());
  }

  GameCallRecorder neighbours_;
  std::vector<RouteStop> followed_;
};

TEST_F(WalkFromFiles, TheRouteThroughTheLoadedAreasReachesTheSprite) {
  Bytes palette(128 * 3);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  add_loose_file("hd/GAME/L7V2.PAL", kPaletteResourceName, 0x40, palette);
  // The areas form a row from left to right, 1, 3, 2, so the walk from 1 to 2 has to pass through
  // 3. Each link names a neighbour and a side: 1 towards the right, 3 towards the left.
  add_loose_file("hd/GAME/L7V2.WLK", kAreaResourceName, 0x40,
                 area_resource({{1, rectangle(0, 0, 100, 100), {{3, 1}}},
                                {3, rectangle(100, 0, 200, 100), {{1, 3}, {2, 1}}},
                                {2, rectangle(200, 0, 300, 100), {{3, 3}}}}));

  game_call<GameFn::load_location_areas>(kWalkLocation, kWalkView);
  EXPECT_EQ(peek_bytes(kGamePalette, palette.size()), palette);
  ASSERT_NE(rd32(kEndToEndLocation + kLocationAreas), 0u);

  const std::uint32_t walker = kEndToEndRecords + 0x1000;
  const Sprite sprite(kEndToEndRecords + 0x2000);
  wr32(walker + kObjectId, 3);
  wr32(walker + kObjectX, 50);
  wr32(walker + kObjectY, 50);
  wr32(walker + kObjectWalkArea, 1);
  wr32(walker + kObjectSprite, sprite.address());
  sprite.waypoint_key().set(-1);
  // The target is two 16-bit words, x in the low half and y in the high half: (250, 50), inside
  // area 2.
  poke_words(kEndToEndTarget, {250 | (50 << 16)});

  EXPECT_EQ(game_call<GameFn::walk_object_to>(walker, kEndToEndTarget, kEndToEndArrival), 1u);
  // The last number of each stop is its area: 1 at the start, 3 from the shared edge at x = 100, 2
  // at the target. Crossing x = 200 adds no stop of its own.
  EXPECT_EQ(followed_, (std::vector<RouteStop>{
                           {49, 49, 6, 1}, {100, 48, kHeadingRight, 3}, {250, 50, kHeadingRight, 2}}));
  EXPECT_EQ(neighbours_.calls_of(GameFn::sprite_path_set_callback),
            (std::vector<RecordedCall>{
                {GameFn::sprite_path_set_callback, {sprite.address(), 0, kEndToEndArrival}}}));
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
