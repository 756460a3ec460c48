/*
 * Sets up a location with one view, has the game load walk areas for it, and runs route searches
 * among objects placed there. `SetUp` links the view table and the view into the test location;
 * `load_areas` then serves a resource under the name that view holds and calls the game's loader.
 * The area accessors read what the loader left in the location, so they need a load first. Objects
 * are built directly in guest memory, and `search` copies the resulting route into host values
 * that tests can compare.
 */
#include "tests/game/support/walk_area_test.h"

#include "game/binding/game_function.h"
#include "game/locations/route_records.h"
#include "game/records/walk_area_records.h"
#include "game/records/sprite_record.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Room for eight views, each with up to four spot sets.
constexpr std::uint32_t kViewTableBytes = 2 + ViewTable::kEntryBytes * 8;
constexpr std::uint32_t kViewBytes = 31 + 18 * 4;
// The test's view fills two of the four sets that its block has room for.
constexpr std::int32_t kSpotSets = 2;

}  // namespace

// GoogleTest finds this overload by argument-dependent lookup and prints stops with it when a
// comparison fails.
void PrintTo(const RouteStop& stop, std::ostream* out) {
  *out << "(" << stop.x << ", " << stop.y << " heading " << stop.heading << " area " << stop.area
       << ")";
}

void WalkAreaTest::SetUp() {
  ScriptTest::SetUp();
  wr32(kTestLocation + kLocationNumber, kWalkLocation);
  wr32(kTestLocation + kLocationScene, kWalkView);
  // Must come before `add_view`, which finds the table through `view_table_` and takes its next
  // free entry from the count stored there.
  view_table_ = fixture_block(kViewTableBytes);
  wr32(kTestLocation + kLocationSpots, view_table_);
  const LocationView view(add_view(kWalkView, kPaletteResourceName, kAreaResourceName));
  view.spot_set_count().set(kSpotSets);
  for (std::int32_t set = 0; set < kSpotSets; ++set)
    for (std::int32_t spot = 0; spot < LocationView::kSpotsPerSet; ++spot) {
      // The x values of the sets start 100 apart, so a wrong set shows in the result: spot 0 of
      // set 1 is at (100, 10).
      view.spot_x(set, spot).set(static_cast<std::int16_t>(100 * set + spot));
      view.spot_y(set, spot).set(static_cast<std::int16_t>(10 * set + spot));
    }
  fake_neighbour(GameFn::apply_palette_resource);
  poke_compass_headings();
}

// The table has room for eight views, the one from `SetUp` included, and nothing here checks that.
// The spot set count is left as the new block has it; a caller that wants spots sets it through
// the returned address.
std::uint32_t WalkAreaTest::add_view(std::int32_t id, std::string_view palette,
                                     std::string_view areas) {
  const LocationView view(fixture_block(kViewBytes));
  poke_text(view.palette_name(), palette);
  poke_text(view.area_name(), areas);
  const ViewTable table(view_table_);
  const std::int16_t count = table.count().get();
  table.view_id(count).set(id);
  table.view(count).set(view.address());
  table.count().set(static_cast<std::int16_t>(count + 1));
  return view.address();
}

void WalkAreaTest::load_areas(const std::vector<AreaPlan>& areas) {
  load_area_bytes(area_resource(areas));
}

void WalkAreaTest::load_area_bytes(const Bytes& resource) {
  // Stored before the load, which looks the resource up by name. A second call replaces the blob,
  // and a view added with another area name needs a blob of its own.
  g_resource_blobs.blobs[std::string(kAreaResourceName)] = resource;
  load_view(kWalkLocation, kWalkView);
}

void WalkAreaTest::load_view(std::int32_t location, std::int32_t view) {
  game_call<GameFn::load_location_areas>(location, view);
}

std::uint32_t WalkAreaTest::area_entry(std::int32_t k) {
  // The table's address is read from the location at each call, so after another load this gives
  // an entry of the new table.
  return AreaTable(rd32(kTestLocation + kLocationAreas)).entry(k).address();
}

std::uint32_t WalkAreaTest::area_record(std::int32_t k) {
  return AreaEntry(area_entry(k)).record_address().get();
}

std::uint32_t WalkAreaTest::enabled_address(std::int32_t k) {
  // The flag is looked up by the area's id, which need not equal its index k in the table.
  return game_call<GameFn::area_flag_pointer>(AreaEntry(area_entry(k)).id().get());
}

std::uint32_t WalkAreaTest::make_walker(std::int32_t id, std::int32_t x, std::int32_t y,
                                        std::int32_t own_area, bool with_sprite,
                                        std::int32_t sprite_area) {
  const std::uint32_t object = fixture_block(kObjectRecordBytes);
  wr32(object + kObjectId, static_cast<std::uint32_t>(id));
  wr32(object + kObjectX, static_cast<std::uint32_t>(x));
  wr32(object + kObjectY, static_cast<std::uint32_t>(y));
  wr32(object + kObjectWalkArea, static_cast<std::uint32_t>(own_area));
  // Without a sprite, `sprite_area` is ignored and the object's sprite field keeps the block's
  // initial value.
  if (with_sprite) {
    const Sprite sprite(fixture_block(Sprite::kBytes));
    sprite.waypoint_key().set(sprite_area);
    wr32(object + kObjectSprite, sprite.address());
  }
  return object;
}

std::uint32_t WalkAreaTest::place_obstacle(std::int32_t id, std::int32_t x, std::int32_t y,
                                           std::int16_t width, bool walking) {
  const std::uint32_t object = make_walker(id, x, y, -1, walking);
  wr16(object + kObjectWidth, static_cast<std::uint16_t>(width));
  // The path pointer is what makes the sprite a walking one; the 32 bytes behind it are not filled
  // in here.
  if (walking) Sprite(rd32(object + kObjectSprite)).path().set(fixture_block(32));
  const std::uint32_t list = kTestLocation + location_list(LocationList::placed);
  // The append's result goes back into the location, since the list's address may change, as when
  // the first object joins an empty list.
  wr32(list, game_call<GameFn::list_append>(rd32(list), object));
  return object;
}

std::vector<RouteStop> WalkAreaTest::search(std::uint32_t object, std::int32_t x1,
                                            std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // One frame holds the route buffer and, in the 4 bytes after it, the point count.
  GuestFrame frame(kRouteBufferBytes + 4);
  const std::uint32_t count = frame.address() + kRouteBufferBytes;
  // A count of 0 afterwards must therefore come from the search itself and not from a count left
  // unwritten.
  wr32(count, 0xDEAD);
  game_call<GameFn::route_search>(x1, y1, x2, y2, count, frame.address(), object);
  return route_stops(frame.address(), rds32(count));
}

std::vector<RouteStop> WalkAreaTest::route_stops(std::uint32_t buffer, std::int32_t count) {
  std::vector<RouteStop> stops;
  // A zero or negative count gives an empty route.
  for (std::int32_t i = 0; i < count; ++i) {
    const RoutePoint point = route_point(buffer, i);
    stops.push_back(
        {point.x().get(), point.y().get(), point.heading().get(), point.area_id().get()});
  }
  return stops;
}
