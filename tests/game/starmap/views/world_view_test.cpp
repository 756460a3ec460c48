/*
 * Builds the guest-memory world that the map view tests run against, on top of the world database
 * fixture. SetUp loads the database and entry tables, then pokes pictures, settings and the
 * current place over them. A test then lays out map items and installs fakes for the neighbours it
 * expects. After running a view it reads what was drawn from texts_ or from calls_taken.
 */
#include "tests/game/starmap/views/world_view_test.h"

#include <ostream>

#include "game/binding/game_function.h"
#include "game/interface/points.h"
#include "game/records/world_records.h"
#include "game/resources/resource_bundles.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Fixed guest addresses: the pointer array, the bundle header and the picture bytes. With 100
// pictures the array takes 400 bytes and the data 1600, so the ranges stay apart.
constexpr std::uint32_t kViewPictures = 0x003B0000;
constexpr std::uint32_t kViewPictureBundle = 0x003B8000;
constexpr std::uint32_t kViewPictureData = 0x003C0000;
constexpr std::uint32_t kPictureBundleRecord = 0x610670;

// The argument words of the neighbours that the views call.
unsigned argument_words(GameFn function) {
  // calls_taken cuts each recorded call to this count, so a wrong number here either hides an
  // argument from comparison or lets stray words into it.
  switch (function) {
    case GameFn::save_text_state:
    case GameFn::restore_text_state:
    case GameFn::world_draw_cell_cube:
    case GameFn::world_draw_route:
    case GameFn::world_draw_grid_scene:
    case GameFn::world_draw_target_marker:
    case GameFn::sound_service:
    case GameFn::world_travel_tick:
    case GameFn::world_travel_estimate:
    case GameFn::travel_time_breakdown:
    case GameFn::N_hr_flush:
      return 0;
    case GameFn::select_font:
    case GameFn::set_clip_rect:
    case GameFn::mem_free:
      return 1;
    case GameFn::set_text_colours:
    case GameFn::measure_text:
    case GameFn::generate_planet_surface:
    case GameFn::planet_render_globe:
      return 2;
    case GameFn::draw_text:
    case GameFn::draw_text_centred:
    case GameFn::draw_picture:
    case GameFn::draw_picture_clipped:
    case GameFn::put_pixel_clipped:
    case GameFn::map3d_project_points:
      return 3;
    case GameFn::mark_rect_dirty:
    case GameFn::fill_hspan:
    case GameFn::draw_vline:
      return 4;
    case GameFn::fill_screen_rect:
    case GameFn::draw_line_in_clip:
    case GameFn::map3d_set_view:
      return 5;
    // Any function not listed counts as taking six words, so a newly faked neighbour with another
    // count needs its own case.
    default:
      return 6;
  }
}

}  // namespace

// GoogleTest picks this up for failure messages. Every function other than draw_text prints as
// draw_text_centred.
void PrintTo(const DrawnText& text, std::ostream* out) {
  *out << (text.function == GameFn::draw_text ? "draw_text" : "draw_text_centred") << "(" << text.x
       << ", " << text.y << ", \"" << text.text << "\")";
}

void WorldViewTest::SetUp() {
  WorldDatabaseTest::SetUp();
  WorldDatabasePlan database;
  database.places = {{kCell, 4}};
  start_world(database);
  WorldEntryPlan world;
  world.cells[kCell] = {
      "Home",
      {{.place = 0, .type = 0x21, .key = {10, 20, 30}, .class_code = 42, .tenths = -5},
       {.place = 1,
        .type = 0x22,
        .key = {30, 40, 50},
        .flags = 0x02,
        .class_code = 12,
        .tenths = 200}},
      {{.kind = 'A', .name = "Cache", .place = 2, .position = {50, 60, 70}}}};
  world.cell_features = {{.cell = kCell, .type = 128, .name = "Cloud"}};
  place_tables(world);
  // The feature's place and position are written through the pointer in the cell's table entry, so
  // place_tables must have run first. The position becomes (70, 71, 72).
  const PlaceEntry feature(nth_record<WorldEntry>(kTables, kCell).feature().get());
  feature.place().set(3);
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    feature.coordinate(axis).set(70 + static_cast<std::int32_t>(axis));

  set_picture_count(kPictureCount);
  // The bundle is reachable in two ways, through this record and through the pointer array
  // kWorldPictures, and both must lead to the same pictures.
  wr32(kPictureBundleRecord, kViewPictureBundle);
  kWorldPictures.set(kViewPictures);
  for (std::int32_t i = 0; i < kPictureCount; ++i) {
    const std::uint32_t address = picture(i);
    // Width and height are 16-bit words, followed by four pixel bytes that all equal the index.
    // Picture 5 lies at 0x3C0050 and holds 0x05050505, so a drawn colour tells which picture it
    // came from. Indexes must stay below 256 for this.
    wr16(address, 2);
    wr16(address + 2, 2);
    wr32(address + 4, 0x01010101u * static_cast<std::uint32_t>(i));
    wr32(kViewPictures + 4 * static_cast<std::uint32_t>(i), address);
  }

  // The item list starts as a null pointer with count 0; tests that need items call set_items
  // afterwards.
  kMapItems.set(0);
  kMapItemCount.set(0);
  kWorldSettings.map_kind().set(0);
  kWorldSettings.map_flags().set(3);
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    kWorldSettings.cursor_cell(axis).set(axis == 0 ? kCell : 0);
    kWorldSettings.cursor_position(axis).set(0);
  }
  kWorldSettings.view_angle(0).set(0);
  kWorldSettings.view_angle(1).set(0);
  const WorldDatabase image = world_database();
  image.travelling().set(0);
  for (std::uint32_t axis = 0; axis < 3; ++axis) image.position(axis).set(5);
  set_place_words(kCurrentPlace.address(), {{kCell, 0, -1, -1, -1, -1}});
}

void WorldViewTest::set_picture_count(std::int16_t count) {
  wr16(kViewPictureBundle + kBundleCount, static_cast<std::uint16_t>(count));
}

std::uint32_t WorldViewTest::picture(std::int32_t index) {
  return kViewPictureData + 16 * static_cast<std::uint32_t>(index);
}

void WorldViewTest::set_items(const std::vector<MapItemPlan>& items) {
  // An empty vector still sets the pointer, which differs from the null list that SetUp leaves.
  // Each call lays out items from index 0 again.
  kMapItems.set(kItems);
  kMapItemCount.set(static_cast<std::int32_t>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MapItem item = map_item(static_cast<std::int32_t>(i));
    set_place_words(item.address(), items[i].place);
    item.colour().set(items[i].colour);
    item.flags().set(items[i].flags);
  }
}

void WorldViewTest::fake_all(std::initializer_list<GameFn> functions) {
  for (const GameFn function : functions) fake_neighbour(function);
}

void WorldViewTest::record_texts() {
  // The handler captures the function by value because it outlives the loop variable. The text is
  // copied during the call, so later changes to the guest buffer do not alter the record.
  for (const GameFn function : {GameFn::draw_text, GameFn::draw_text_centred})
    fake_neighbour(function, [this, function](const NeighbourCall& call) {
      // Coordinates are the low 16 bits of their words, read as signed: 0xFFFF is kept as -1.
      texts_.push_back({function, static_cast<std::int16_t>(call.arguments[0]),
                        static_cast<std::int16_t>(call.arguments[1]),
                        peek_text(call.arguments[2])});
      return 0u;
    });
}

std::vector<NeighbourCall> WorldViewTest::calls_taken(
    std::initializer_list<GameFn> functions) const {
  std::vector<NeighbourCall> calls = calls_among(functions);
  // Only this copy of the calls is cut, so the recorder's own list keeps its full argument words.
  for (NeighbourCall& call : calls) call.arguments.resize(argument_words(call.function));
  return calls;
}

void WorldViewTest::fake_projection() {
  fake_neighbour(GameFn::map3d_project, [](const NeighbourCall& call) {
    // The fourth argument is the guest address that receives the point. Each sum is cut back to 16
    // bits: (10, 20, -3) lands at (7, 17).
    const auto z = static_cast<std::int16_t>(call.arguments[2]);
    const Point2D out(call.arguments[3]);
    out.x().set(static_cast<std::int16_t>(static_cast<std::int16_t>(call.arguments[0]) + z));
    out.y().set(static_cast<std::int16_t>(static_cast<std::int16_t>(call.arguments[1]) + z));
    return 0u;
  });
}
