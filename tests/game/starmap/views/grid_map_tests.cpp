// The grid map: what the map flags choose, the items gathered and projected
// in one call, their marks, object labels, and the wire scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/points.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/starmap/views/world_view_test.h"

namespace {

// Guest address of a made-up object record, which the resolver's fake returns for kGameObjectId;
// other ids give 0. SetUp fills in the parts these tests use: three 32-bit coordinates from offset
// 28 and the name at offset 72.
constexpr std::uint32_t kGameObject = 0x00378000;
constexpr std::int32_t kGameObjectId = 0x2345;

// Runs the grid map on fakes that record its drawing calls. Points are projected as a batch, and
// the fake places them by their index in the list and not by their coordinates, so a mark's
// position tells which item it belongs to.
class GridMap : public WorldViewTest {
 protected:
  void SetUp() override {
    WorldViewTest::SetUp();
    fake_all({GameFn::map3d_set_view, GameFn::map3d_draw_wire_box, GameFn::map3d_draw_wire_scene,
              GameFn::world_draw_cell_cube, GameFn::world_draw_route, GameFn::sound_service,
              GameFn::put_pixel_clipped, GameFn::draw_picture_clipped, GameFn::save_text_state,
              GameFn::restore_text_state, GameFn::select_font, GameFn::set_text_colours,
              GameFn::draw_text, GameFn::draw_line_in_clip});
    fake_neighbour(GameFn::measure_text, [this](const NeighbourCall&) { return text_width_; });
    // Item i lands at (100 + 10 i, 50 + i); the points are kept as handed over.
    fake_neighbour(GameFn::map3d_project_points, [this](const NeighbourCall& call) {
      // A point comes in as three 32-bit coordinates, 12 bytes, and goes out as two 16-bit ones, 4
      // bytes: point 2 is read at offset 24 and written at offset 8.
      for (std::uint32_t i = 0; i < call.arguments[0]; ++i) {
        for (std::uint32_t axis = 0; axis < 3; ++axis)
          projected_.push_back(rds32(call.arguments[1] + 12 * i + 4 * axis));
        const Point2D out(call.arguments[2] + 4 * i);
        out.x().set(static_cast<std::int16_t>(100 + 10 * i));
        out.y().set(static_cast<std::int16_t>(50 + i));
      }
      return 0u;
    });
    fake_neighbour(GameFn::object_resolve, [](const NeighbourCall& call) {
      return static_cast<std::int32_t>(call.arguments[0]) == kGameObjectId ? kGameObject : 0u;
    });
    for (std::uint32_t axis = 0; axis < 3; ++axis) wr32(kGameObject + 28 + 4 * axis, 90 + axis);
    poke_text(kGameObject + 72, "Drifter");
  }

  // Grows with each projection, and nothing in these tests empties it, so a test that compares the
  // whole list should draw once.
  std::vector<std::uint32_t> projected_;
  std::uint32_t text_width_ = 20;
};

TEST_F(GridMap, MapFlagsChooseBoxItemsCubeAndRoute) {
  struct Case {
    std::uint16_t flags;
    std::vector<GameFn> drawn;
  };
  // Bit 1 chooses between the flat item map and the wire scene. With it set, bit 0 adds the box
  // and the cell cube, and the route is drawn either way. With it clear, bit 0 changes nothing
  // here: the view is set twice, and scene and cube follow. The lists are compared in order, so
  // the sequence of the steps counts too.
  const std::vector<Case> cases = {
      {3,
       {GameFn::map3d_set_view, GameFn::map3d_draw_wire_box, GameFn::map3d_project_points,
        GameFn::put_pixel_clipped, GameFn::world_draw_cell_cube, GameFn::world_draw_route}},
      {2,
       {GameFn::map3d_set_view, GameFn::map3d_project_points, GameFn::put_pixel_clipped,
        GameFn::world_draw_route}},
      {1,
       {GameFn::map3d_set_view, GameFn::map3d_set_view, GameFn::map3d_draw_wire_scene,
        GameFn::world_draw_cell_cube}},
      {0,
       {GameFn::map3d_set_view, GameFn::map3d_set_view, GameFn::map3d_draw_wire_scene,
        GameFn::world_draw_cell_cube}},
  };
  // One unflagged item gives one projection and one pixel, so each step appears once in the lists.
  set_items({{{{kCell, 0, -1, -1, -1, -1}}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "map flags " << c.flags);
    clear_neighbour_calls();
    kWorldSettings.map_flags().set(c.flags);
    game_call<GameFn::world_draw_grid_map>();
    std::vector<GameFn> drawn;
    for (const NeighbourCall& call : calls_among(
             {GameFn::map3d_set_view, GameFn::map3d_draw_wire_box, GameFn::map3d_draw_wire_scene,
              GameFn::map3d_project_points, GameFn::put_pixel_clipped, GameFn::world_draw_cell_cube,
              GameFn::world_draw_route}))
      drawn.push_back(call.function);
    EXPECT_EQ(drawn, c.drawn);
  }
}

TEST_F(GridMap, ViewAndBoxArguments) {
  kWorldSettings.view_angle(0).set(-40);
  kWorldSettings.view_angle(1).set(25);
  std::int16_t origin[2] = {};
  // The record keeps just the address of the origin point, so its coordinates are read while the
  // call is running.
  fake_neighbour(GameFn::map3d_set_view, [&origin](const NeighbourCall& call) {
    origin[0] = Point2D(call.arguments[3]).x().get();
    origin[1] = Point2D(call.arguments[3]).y().get();
    return 0u;
  });
  game_call<GameFn::world_draw_grid_map>();
  const std::vector<NeighbourCall> view = calls_taken({GameFn::map3d_set_view});
  // A single view means the item map was drawn: the flags are not set here, and the test relies on
  // the fixture leaving bit 1 on.
  ASSERT_EQ(view.size(), 1u);
  EXPECT_EQ(view[0].arguments[0], static_cast<std::uint32_t>(-40));
  EXPECT_EQ(view[0].arguments[1], 25u);
  EXPECT_EQ(view[0].arguments[2], 0x55A120u);
  EXPECT_EQ(origin[0], 194);
  EXPECT_EQ(origin[1], 184);
  EXPECT_EQ(view[0].arguments[4], 1920u);
}

TEST_F(GridMap, BoxOfTheWholeGrid) {
  GameCallRecorder box;
  // The number is how many arguments the recorder keeps, nine here to match the expected list.
  box.fake(GameFn::map3d_draw_wire_box, 9);
  game_call<GameFn::world_draw_grid_map>();
  EXPECT_EQ(box.calls(), (std::vector<RecordedCall>{
                             {GameFn::map3d_draw_wire_box, {7, 8, 8, 8, 20, 0, 0, 0, 0x559EC0}}}));
}

TEST_F(GridMap, EmptyListAllocatesNothingYetDrawsCubeAndRoute) {
  // The count is taken after the fixture has been set up, so allocations made there do not matter.
  const std::size_t allocations = g_shell_fakes.allocs.size();
  game_call<GameFn::world_draw_grid_map>();
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
  EXPECT_TRUE(calls_of(GameFn::map3d_project_points).empty());
  EXPECT_TRUE(calls_of(GameFn::sound_service).empty());
  EXPECT_EQ(calls_of(GameFn::world_draw_cell_cube).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::world_draw_route).size(), 1u);
}

TEST_F(GridMap, ItemsAreGatheredAndProjectedInOneCall) {
  set_items({{{{kCell, -1, -1, -1, -1, -1}}},  // names nothing: the start point
             {{{kCell, 1, -1, -1, -1, -1}}},   // second system
             {{{kCell, -1, -1, -1, -1, -1}}},  // names nothing: the point before
             {{{kCell, -1, -1, -1, 0, -1}}},   // the feature
             {{{kCell, -1, -1, -1, -1, 0}}},   // the object
             {{{-1, -1, -1, -1, -1, -1}, kGameObjectId}}});
  game_call<GameFn::world_draw_grid_map>();
  // In threes, these are the six items in order: the start point (0, 0, 0), system 1, the same
  // point carried over, the feature, the object, and the game object's position read from offset
  // 28 of its record.
  EXPECT_EQ(projected_, (std::vector<std::uint32_t>{0, 0, 0, 30, 40, 50, 30, 40, 50, 70, 71, 72, 50,
                                                    60, 70, 90, 91, 92}));
  ASSERT_EQ(calls_of(GameFn::map3d_project_points).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::map3d_project_points)[0].arguments[0], 6u);
  // The sound service runs once, between the gathering and the projection.
  const std::vector<NeighbourCall> order =
      calls_among({GameFn::sound_service, GameFn::map3d_project_points});
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].function, GameFn::sound_service);
  for (std::int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(map_item(i).centre_x().get(), 100 + 10 * i);
    EXPECT_EQ(map_item(i).centre_y().get(), 50 + i);
  }
  // Both arrays go back.
  EXPECT_EQ(g_shell_fakes.frees.size(), 2u);
}

TEST_F(GridMap, PlaceMarksByItemAndMapFlags) {
  using Pixels = std::vector<std::vector<std::uint32_t>>;
  // The offsets are from (100, 50), where the projection fake puts item 0, the one item in these
  // lists.
  const auto at = [](std::int32_t dx, std::int32_t dy, std::uint32_t colour) {
    return std::vector<std::uint32_t>{static_cast<std::uint32_t>(100 + dx),
                                      static_cast<std::uint32_t>(50 + dy), colour};
  };
  // The colour 0x33 is the low byte of the item's value 0x1233 set below. The ring has its own
  // colour 141 and leaves the centre pixel out. The pixels are compared in drawing order, row by
  // row from the top.
  const Pixels dot = {at(0, 0, 0x33)};
  const Pixels plus = {at(0, -1, 0x33), at(-1, 0, 0x33), at(0, 0, 0x33), at(1, 0, 0x33),
                       at(0, 1, 0x33)};
  const Pixels ring = {at(-1, -1, 141), at(0, -1, 141), at(1, -1, 141), at(-1, 0, 141),
                       at(1, 0, 141),   at(-1, 1, 141), at(0, 1, 141),  at(1, 1, 141)};
  struct Case {
    std::uint16_t item_flags, map_flags;
    Pixels pixels;
  };
  // A plus needs item bit 0 and map bit 2, a ring item bit 2 and map bit 3. Item bit 2 goes first:
  // flags 5 give a ring, and with map bit 3 off they give a dot and not a plus, even though map
  // bit 2 is on. Each map value also has bit 1, without which the wire scene would be drawn
  // instead.
  const std::vector<Case> cases = {
      {0, 0x0E, dot}, {1, 0x06, plus}, {1, 0x02, dot}, {4, 0x0A, ring},
      {4, 0x06, dot}, {5, 0x0E, ring}, {5, 0x06, dot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "item flags " << c.item_flags << ", map flags " << c.map_flags);
    clear_neighbour_calls();
    set_items({{{{kCell, 0, -1, -1, -1, -1}}, 0x1233, c.item_flags}});
    kWorldSettings.map_flags().set(c.map_flags);
    game_call<GameFn::world_draw_grid_map>();
    Pixels pixels;
    for (const NeighbourCall& call : calls_taken({GameFn::put_pixel_clipped}))
      pixels.push_back(call.arguments);
    EXPECT_EQ(pixels, c.pixels);
  }
}

TEST_F(GridMap, ObjectsShowTheirMarkerAndNameRightAlignedNearTheEdge) {
  struct Case {
    std::uint32_t width;
    std::vector<std::uint32_t> at;
  };
  // The object's marker is at (100, 50): the name reaches 100 + width + 9.
  for (const Case& c : {Case{274, {109, 46}}, Case{275, {384 - 275, 38}}, Case{300, {84, 38}}}) {
    SCOPED_TRACE(c.width);
    clear_neighbour_calls();
    text_width_ = c.width;
    set_items({{{{-1, -1, -1, -1, -1, -1}, kGameObjectId}}});
    game_call<GameFn::world_draw_grid_map>();
    EXPECT_EQ(
        calls_taken({GameFn::draw_picture_clipped, GameFn::set_text_colours, GameFn::draw_text}),
        (std::vector<NeighbourCall>{{GameFn::draw_picture_clipped, {100, 50, picture(90)}},
                                    {GameFn::set_text_colours, {142, 128}},
                                    {GameFn::draw_text, {c.at[0], c.at[1], kGameObject + 72}}}));
    EXPECT_TRUE(calls_of(GameFn::put_pixel_clipped).empty());
  }
}

TEST_F(GridMap, AnObjectThatDoesNotResolveEndsTheGame) {
  // The resolver's fake knows one id, so 77 gives 0, which the view treats as fatal and not as an
  // item to leave out.
  set_items({{{{-1, -1, -1, -1, -1, -1}, 77}}});
  expect_game_end([] { game_call<GameFn::world_draw_grid_map>(); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].message, 0x4F50AFu);
}

TEST_F(GridMap, FailedAllocationDrawsNoItemsButCubeAndRoute) {
  set_items({{{{kCell, 0, -1, -1, -1, -1}}}, {{{kCell, 1, -1, -1, -1, -1}}}});
  // For two items the coordinates take 2 * 12 = 24 bytes and the screen points 2 * 4 = 8, so each
  // pass makes a different one of the two arrays fail.
  for (const std::uint32_t failing : {24u, 8u}) {
    SCOPED_TRACE(failing);
    clear_neighbour_calls();
    g_shell_fakes.alloc_fails_for = [failing](std::uint32_t size) { return size == failing; };
    game_call<GameFn::world_draw_grid_map>();
    // The hook is taken off right after the draw, so that it cannot affect later allocations.
    g_shell_fakes.alloc_fails_for = nullptr;
    EXPECT_TRUE(calls_of(GameFn::map3d_project_points).empty());
    EXPECT_TRUE(calls_of(GameFn::put_pixel_clipped).empty());
    EXPECT_EQ(calls_of(GameFn::world_draw_cell_cube).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::world_draw_route).size(), 1u);
  }
}

TEST_F(GridMap, SceneDrawsAroundTheCursorCellAndLinksShipAndCursor) {
  fake_projection();
  GameCallRecorder scene;
  // Eleven arguments are kept, so that the cursor cell (2, 3, 4) at the end of the call is
  // compared as well.
  scene.fake(GameFn::map3d_draw_wire_scene, 11);
  // With bit 1 clear the wire scene is drawn.
  kWorldSettings.map_flags().set(1);
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    kWorldSettings.cursor_cell(axis).set(static_cast<std::int32_t>(axis) + 2);
    kWorldSettings.cursor_position(axis).set(3);
    world_database().position(axis).set(10 * static_cast<std::int32_t>(axis));
  }
  game_call<GameFn::world_draw_grid_map>();
  const std::vector<NeighbourCall> views = calls_taken({GameFn::map3d_set_view});
  ASSERT_EQ(views.size(), 2u);
  // The scene's second view takes another address here than the 0x55A120 of the item map.
  EXPECT_EQ(views[1].arguments[2], 0x55A114u);
  EXPECT_EQ(scene.calls(),
            (std::vector<RecordedCall>{
                {GameFn::map3d_draw_wire_scene, {8, 8, 8, 20, 0, 0, 0, 0x559EC0, 2, 3, 4}}}));
  // Ship (0, 10, 20) at (20, 30); cursor (43, 63, 83) at (126, 146).
  EXPECT_EQ(calls_taken({GameFn::draw_line_in_clip, GameFn::world_draw_cell_cube}),
            (std::vector<NeighbourCall>{{GameFn::world_draw_cell_cube, {}},
                                        {GameFn::draw_line_in_clip, {20, 30, 126, 146, 144}}}));
}

}  // namespace
