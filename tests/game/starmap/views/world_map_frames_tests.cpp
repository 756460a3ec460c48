// Each map kind of a small world drawn into the frame by the real map
// viewer, wire drawers, line primitives, picture blits, qsort and globe
// renderer, and compared with its golden frame in tests/data (the map area,
// palette indexes as grey levels). Text, the sound service and the surface
// generator are stand-ins. MERIX_WRITE_WORLD_MAPS=1 writes the frames anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/map_viewer_data.h"
#include "tests/game/starmap/views/world_view_test.h"
#include "tests/support/pgm_images.h"
#include "tests/support/video_fixture.h"

namespace {

// Compares whole drawings pixel by pixel, so a change in lines, pictures, order or clipping shows
// up even when the calls look right. The fixture clears the frame, gives the drawing code its
// tables, angles and positions, and fakes what would make the result depend on fonts or on the
// surface generator. A test then picks a map kind, flags, items and a current place, draws the
// screen once and compares the map area with the stored image of its name.
constexpr std::int32_t kAreaLeft = 10, kAreaTop = 19, kAreaRight = 387, kAreaBottom = 364;
// Both edges belong to the area, hence the + 1: 387 - 10 + 1 = 378 columns, and 346 rows.
constexpr std::int32_t kAreaWidth = kAreaRight - kAreaLeft + 1;
constexpr std::int32_t kAreaHeight = kAreaBottom - kAreaTop + 1;

void set_position(const PlaceEntry& entry, std::int32_t x, std::int32_t y, std::int32_t z) {
  entry.coordinate(0).set(x);
  entry.coordinate(1).set(y);
  entry.coordinate(2).set(z);
}

class WorldMapFrames : public WorldViewTest {
 protected:
  void SetUp() override {
    WorldViewTest::SetUp();
    VideoFixture::poke_drawing_image();
    VideoFixture::describe_frame();
    // Pixels that nothing draws stay 0 and are compared too, so the frame must not start with old
    // contents.
    for (std::uint32_t i = 0; i < VideoFixture::kWidth * VideoFixture::kHeight; ++i)
      wr8(VideoFixture::kFrame + i, 0);
    poke_map_viewer_data(100.0f, 0.5f, 0.25f);
    poke_globe_disc_constants();
    // The clip ends at row 341, while the compared area goes on to 364 and takes in the strip
    // below the map.
    const std::int32_t clip[] = {kAreaLeft, kAreaTop, kAreaRight, 341};
    for (std::uint32_t i = 0; i < 4; ++i)
      wr32(0x559EC0 + 4 * i, static_cast<std::uint32_t>(clip[i]));
    for (const std::uint32_t centre : {0x55A120u, 0x55A114u, 0x55A0FCu, 0x55A108u})
      for (std::uint32_t axis = 0; axis < 3; ++axis) wr32(centre + 4 * axis, 80);
    poke_text(0x4F5029, "%.1f");
    wrf64(0x4F5032, 10.0);
    // These calls leave no pixels, so the golden frames hold no lettering and do not depend on a
    // font.
    for (const GameFn text : {GameFn::save_text_state, GameFn::restore_text_state,
                              GameFn::select_font, GameFn::set_text_colours, GameFn::draw_text,
                              GameFn::draw_text_centred, GameFn::world_text_line,
                              GameFn::world_place_name, GameFn::sound_service, GameFn::N_hr_flush})
      fake_neighbour(text);
    // A fixed width, so that whatever is laid out from measured text comes out the same on each
    // run.
    fake_neighbour(GameFn::measure_text, 24);
    fake_bodies();
    // A surface of stripes in place of the generator's, at the generator's
    // extent.
    fake_neighbour(GameFn::generate_planet_surface, [](const NeighbourCall& call) {
      const PlanetView view(call.arguments[0]);
      view.width().set(kPlanetSurfaceWidth);
      view.height().set(kPlanetSurfaceHeight);
      // The pixels follow the picture's header; writing from the start of the picture would
      // destroy its size.
      const std::uint32_t pixels = view.picture().get() + kPlanetPictureHeaderBytes;
      // The value rises by 1 for 16 columns and by 8 for 21 rows, so a shifted or turned globe
      // changes the frame. Column 32 of row 21 gives 40 + 2 + 8 = 50.
      for (std::uint32_t i = 0; i < kPlanetSurfacePixelCount; ++i)
        wr8(pixels + i, static_cast<std::uint8_t>(40 + (i % 256) / 16 + 8 * ((i / 256) / 21)));
      return 0u;
    });
    // The picture must exist before a view is drawn, because the striped surface is written
    // through its address.
    game_call<GameFn::planet_alloc_picture>(kWorldPlanetView);

    const WorldEntry cell = nth_record<WorldEntry>(kTables, kCell);
    set_position(PlaceEntry(cell.systems().get()), 104, 6, 8);
    // The systems of a cell lie one after another, so the second starts one record further on.
    set_position(PlaceEntry(cell.systems().get() + SystemEntry::kBytes), 113, 12, 15);
    set_position(PlaceEntry(cell.objects().get()), 108, 15, 4);
    set_position(PlaceEntry(cell.feature().get()), 116, 4, 12);
    // The world position is 110, 10, 10, close to the four places set above, which lie on
    // different sides of it and so do not fall together.
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      world_database().position(axis).set(axis == 0 ? 110 : 10);
      kWorldSettings.cursor_position(axis).set(10);
    }
    kWorldSettings.view_angle(0).set(30);
    kWorldSettings.view_angle(1).set(20);
    kWorldSettings.estimate_distance().set(3.25);
  }

  // The map area of the frame against the golden frame of that name.
  static void expect_golden(const std::string& name) {
    GreyImage area;
    for (std::int32_t y = kAreaTop; y <= kAreaBottom; ++y) {
      const std::vector<std::uint8_t> row = VideoFixture::frame_row(static_cast<std::uint32_t>(y));
      // The end of the range is exclusive, so + 1 keeps column 387.
      area.insert(area.end(), row.begin() + kAreaLeft, row.begin() + kAreaRight + 1);
    }
    const std::string path = std::string(MERIX_TEST_DATA_DIR) + "/world_map_" + name + ".pgm";
    // Writing comes before reading, so a run with the variable set compares the area with what it
    // has just written. Such a run passes whatever was drawn; the new images have to be looked at.
    if (std::getenv("MERIX_WRITE_WORLD_MAPS") != nullptr)
      write_pgm(path, area, kAreaWidth, kAreaHeight);
    EXPECT_TRUE(area == read_pgm(path)) << "the " << name << " differs from " << path;
  }
};

TEST_F(WorldMapFrames, GridMap) {
  // The items differ in their last value and cover two systems, the feature and an object, so one
  // frame holds several ways of drawing an item.
  kWorldSettings.map_flags().set(0x0F);
  set_items({{{{kCell, 0, -1, -1, -1, -1}}, 200, 0x04},
             {{{kCell, 1, -1, -1, -1, -1}}, 201, 0x01},
             {{{kCell, -1, -1, -1, 0, -1}}, 202, 0x00},
             {{{kCell, -1, -1, -1, -1, 0}}, 203, 0x05}});
  game_call<GameFn::world_draw_map_screen>();
  expect_golden("grid");
}

TEST_F(WorldMapFrames, GridScene) {
  // Fewer flag bits than in the grid map and no items set here, which gives this frame its own
  // golden image.
  kWorldSettings.map_flags().set(0x01);
  game_call<GameFn::world_draw_map_screen>();
  expect_golden("scene");
}

TEST_F(WorldMapFrames, CellView) {
  kWorldSettings.map_kind().set(1);
  set_items({{{{kCell, 0, -1, -1, -1, -1}}},
             {{{kCell, 1, -1, -1, -1, -1}}},
             {{{kCell, -1, -1, -1, 0, -1}}},
             {{{kCell, -1, -1, -1, -1, 0}}}});
  // The second system is current, so the frame also depends on which of the items is the current
  // place.
  set_place_words(kCurrentPlace.address(), {{kCell, 1, -1, -1, -1, -1}});
  game_call<GameFn::world_draw_map_screen>();
  expect_golden("cell");
}

TEST_F(WorldMapFrames, SystemViewWithTheGlobeOfTheCurrentBody) {
  kWorldSettings.map_kind().set(2);
  set_items(
      {{{{kCell, 0, 0, -1, -1, -1}}}, {{{kCell, 0, 1, 0, -1, -1}}}, {{{kCell, 0, 1, -1, -1, -1}}}});
  // Centres at 80, 140 and 200 keep the three bodies apart on the row.
  for (std::int32_t i = 0; i < 3; ++i) {
    map_item(i).centre_x().set(static_cast<std::int16_t>(80 + 60 * i));
    map_item(i).centre_y().set(76);
  }
  wr16(place_flags_address(0), 0x01);
  // The same words as the third item, so the lookup finds it and its marker and globe are drawn.
  set_place_words(kCurrentPlace.address(), {{kCell, 0, 1, -1, -1, -1}});
  // Forgets the last identity; a globe remembered as shown would be skipped and be missing from
  // the frame.
  wr32(0x610748, 0xFFFFFFFF);
  wr32(0x61074C, 0xFFFFFFFF);
  game_call<GameFn::world_draw_map_screen>();
  expect_golden("system");
}

}  // namespace
