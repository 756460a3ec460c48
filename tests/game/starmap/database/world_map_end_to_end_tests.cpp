// The world map's lists of a small world built for each map kind with the
// real entry tables, place references and array routines, each item drawn
// into the place panel by the real text builders, and the list destroyed:
// the heap is as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/world_database.h"
#include "game/records/world_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/starmap/database/world_database_test.h"

namespace {

constexpr std::uint32_t kEndToEndTextBuffer = 0x00318000;

// Runs the real list builders and place panel over a world of two top entries. Screen, text, sound
// and travel neighbours are faked, while lists and text lines come from the game's allocator, so
// that a block nobody frees shows in the heap.
class WorldMapEndToEnd : public WorldDatabaseTest {
 protected:
  void SetUp() override {
    WorldDatabaseTest::SetUp();
    reset_shell_heap_fakes(true);
    WorldDatabasePlan database;
    // Entry 10 has places 0 to 3 and entry 11 place 4. Their flag words below all have bit 0, the
    // known mark.
    database.places = {{10, 4}, {11, 1}};
    database.flags = {{0, 0x0F}, {1, 0x09}, {2, 0x01}, {3, 0x01}, {4, 0x0B}};
    start_world(database);
    WorldEntryPlan world;
    world.cells[10] = {"Near",
                       {{.place = 0, .type = 0x21, .seed = 3, .flags = 0x04, .class_code = 12},
                        {.place = 1, .type = 0x22, .seed = 4, .flags = 0x10, .class_code = 65}},
                       {{.kind = 'A', .quantity = 2, .name = "Cache", .place = 2}}};
    world.cells[11] = {"Far", {{.place = 4, .type = 0x21, .seed = 5, .class_code = 30}}, {}};
    world.cell_features = {{.cell = 10, .type = 0x83, .name = "Cloud"}};
    world.system_features = {{.cell = 10, .system = 0, .type = 131, .place = 3, .name = "Gate"}};
    place_tables(world);
    // All 512 entries get their own index, including those without any content.
    for (std::int32_t c = 0; c < 512; ++c) nth_record<WorldEntry>(kTables, c).cell_index().set(c);
    wr32(kWorldTextBufferPointer, kEndToEndTextBuffer);
    poke_text(0x4F500F, "~");
    kWorldSettings.open_panel().set(0);
    kWorldSettings.filter_mask().set(0);
    kWorldSettings.shown_regions().set(0x1F);
    kWorldSettings.selected_top_entry().set(10);
    wr32(0x6115CC, 0);
    // Gives a system two planets, the second with two moons, so planet 1 in the system view below
    // exists.
    fake_bodies();
    for (const GameFn neighbour :
         {GameFn::fill_screen_rect, GameFn::mark_rect_dirty, GameFn::save_text_state,
          GameFn::restore_text_state, GameFn::select_font, GameFn::draw_text,
          GameFn::play_sound_and_wait, GameFn::world_travel_estimate, GameFn::travel_time_breakdown,
          GameFn::world_text_line})
      fake_neighbour(neighbour);
    // The word wrap without fonts: one line, a copy of the text, made as the
    // real one makes its lines.
    fake_neighbour(GameFn::wrap_text_lines, [](const NeighbourCall& call) {
      const std::string text = peek_text(call.arguments[0]);
      // One byte more than the text, for its closing zero.
      const std::uint32_t line =
          game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(text.size() + 1));
      poke_text(line, text);
      // Room for two guest addresses: the single line, and the 0 that ends the list. The panel has
      // to free both this block and the line, or the count of live blocks rises.
      const std::uint32_t lines = game_call<GameFn::mem_alloc>(8u);
      wr32(lines, line);
      wr32(lines + 4, 0);
      return lines;
    });
  }
};

TEST_F(WorldMapEndToEnd, EveryMapKindsListDrawsAndGoesLeavingTheHeapAsBefore) {
  // Counted after the set-up, so blocks that the loaded world holds are in both counts.
  const std::size_t blocks = live_heap_blocks().size();
  struct View {
    std::uint8_t map_kind;
    PlaceWords place;
    std::int32_t items;
  };
  for (const View& view :
       {View{0, {{10, 0, -1, -1, -1, -1}}, 4}, View{1, {{10, 0, -1, -1, -1, -1}}, 4},
        View{2, {{10, 0, 1, -1, -1, -1}}, 5}}) {
    SCOPED_TRACE(testing::Message() << "map kind " << int{view.map_kind});
    kWorldSettings.map_kind().set(view.map_kind);
    // Must come before the build, which starts from the current place. The drawing loop overwrites
    // that place with each item, so every view sets it anew.
    set_place_words(kCurrentPlace.address(), view.place);
    switch (view.map_kind) {
      case 0:
        game_call<GameFn::map_list_build_grid>();
        break;
      case 1:
        game_call<GameFn::map_list_build_cell>();
        break;
      default:
        game_call<GameFn::map_list_build_system>();
        break;
    }
    // Stops the test here if the count is wrong, because the loop below walks the list by it.
    ASSERT_EQ(kMapItemCount.get(), view.items);
    int described = 0;
    for (std::int32_t i = 0; i < kMapItemCount.get(); ++i) {
      // The panel describes the current place. An item can be copied there by its own address
      // because it begins with a place reference.
      game_call<GameFn::place_ref_copy>(kCurrentPlace.address(), map_item(i).address());
      // Without this the counts below would include the calls of the items before.
      clear_neighbour_calls();
      game_call<GameFn::world_draw_place_panel>();
      // Bodies generated to describe an item must be freed within the same draw.
      EXPECT_EQ(calls_of(GameFn::system_generate_bodies).size(),
                calls_of(GameFn::system_free_bodies).size());
      // An item counts as described when the panel draws more than one text for it.
      if (calls_of(GameFn::draw_text).size() > 1) ++described;
    }
    EXPECT_GE(described, 2);
  }
  // A system view without a system drops the list.
  set_place_words(kCurrentPlace.address(), {{10, -1, -1, -1, -1, -1}});
  game_call<GameFn::map_list_build_system>();
  EXPECT_EQ(kMapItems.get(), 0u);
  // The test frees no list itself, so the counts agree only if each build gives back the list
  // before it and this last one drops the rest.
  EXPECT_EQ(live_heap_blocks().size(), blocks);
  expect_no_heap_overruns();
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
}

}  // namespace
