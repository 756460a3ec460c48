/*
 * Runs the model list loader on lists built in memory and served as members. The main test follows
 * one list through its models, their shared texture table and its pictures, then shuts the 3D view
 * down and compares the heap with a snapshot taken before startup. The other tests cover a list
 * without entries and lists that must end the program through the load report. Results are read
 * back from guest memory through the heads of the cache lists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/model_records.h"
#include "game/records/render_window.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/model_test.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/support/memory_resources.h"

namespace {

class ModelLists : public ModelTest {
 protected:
  static void load_list(std::uint32_t name) { game_call<GameFn::model_list_load>(name); }

  // Reads from the block at the head of the block cache, so a list must have been loaded first;
  // the index is not checked, and the one after the last model reaches the closing zero record.
  static ModelListEntry list_entry(std::uint32_t index) {
    const std::uint32_t block = BlockEntry(CacheLists::blocks.get()).block().get();
    return ModelListEntry(block + index * ModelListEntry::kBytes);
  }
};

// From files the test builds: the 3D view started, a list of two models
// (the second named with 20 characters) that share one texture table of a
// GIF, a PCX and an entry without a picture, and the 3D view shut down
// again.
TEST_F(ModelLists, AListLoadsItsModelsAndTablesAndShutdownLeavesTheHeapAsBefore) {
  add_member("SHIP.3D", build_model(three_part_model()).file);
  ModelData scripted = three_part_model();
  scripted.scripted = true;
  add_member("BOAT_WITH_A_LONG.3D", build_model(scripted).file);
  add_member("A.GIF", build_gif(single_image_gif(2, 1, 2, {1, 2})));
  PcxPicture pcx;
  pcx.width = 2;
  pcx.height = 1;
  pcx.pixels = {3, 4};
  pcx.palette = test_palette(256);
  add_member("B.PCX", build_pcx(pcx));
  TextureTableData table;
  table.entries = {{.picture = "A.GIF"}, {.picture = "B.PCX"}, {}};
  add_member("SHIP.TEX", build_texture_table(table));
  // The second name fills its 20-byte field without a terminator, while the member it must find
  // has 19 characters: the loader is expected to drop the final X.
  add_member("SHIPS.LST", build_model_list({{1000, 0x10, "SHIP.3D", "SHIP.TEX"},
                                            {5000, 0x20, "BOAT_WITH_A_LONG.3DX", "SHIP.TEX"}}));
  const std::uint32_t name = guest_text("SHIPS.LST");
  kRenderWindow.width().set(64);
  kRenderWindow.height().set(48);
  // Taken before startup, so that whatever startup and the load allocate has to be gone again at
  // the end.
  const std::vector<HeapBlock> before = live_heap_blocks();

  ASSERT_EQ(game_call<GameFn::render_startup>(), 0u);
  load_list(name);

  const Model ship(list_entry(0).model().get());
  const Model boat(list_entry(1).model().get());
  // The head of the model cache is the model loaded last, under its shortened name.
  EXPECT_EQ(peek_text(CacheEntry(CacheLists::models.get()).name()), "BOAT_WITH_A_LONG.3D");
  EXPECT_EQ(ship.part_count().get(), 3);
  // The scripted model keeps its negative part count in memory.
  EXPECT_EQ(boat.part_count().get(), -3);
  EXPECT_EQ(list_entry(0).distance_limit().get(), 1000);
  EXPECT_EQ(list_entry(1).draw_flags().get(), 0x20u);
  // Index 2 is the zero record behind the two models.
  EXPECT_EQ(list_entry(2).distance_limit().get(), 0);
  EXPECT_EQ(list_entry(2).model().get(), 0u);

  // Equal addresses show that both models use one loaded table rather than two copies.
  const std::uint32_t entries = ship.texture_entries().get();
  EXPECT_EQ(boat.texture_entries().get(), entries);
  EXPECT_NE(TextureEntry(entries).picture().get(), 0u);
  EXPECT_NE(TextureEntry(entries + TextureEntry::kBytes).picture().get(), 0u);
  // The entry without a picture name must come out as 0, which also shows that the filler pointer
  // in the file was replaced.
  EXPECT_EQ(TextureEntry(entries + 2 * TextureEntry::kBytes).picture().get(), 0u);
  EXPECT_NE(ship.palette().get(), 0u);
  EXPECT_EQ(boat.palette().get(), 0u);
  // The order shows the first model finished, textures included, before the second is opened; the
  // table and its pictures appear once although both models name the table.
  EXPECT_EQ(g_memory_resources.opens,
            (std::vector<std::string>{"SHIPS.LST", "SHIP.3D", "SHIP.TEX", "A.GIF", "B.PCX",
                                      "BOAT_WITH_A_LONG.3D"}));

  game_call<GameFn::render_shutdown>();
  for (const auto head : {CacheLists::pictures, CacheLists::texture_tables, CacheLists::blocks,
                          CacheLists::models, CacheLists::spare})
    EXPECT_EQ(head.get(), 0u);
  const std::vector<HeapBlock> after = live_heap_blocks();
  // Stops the test on a different block count, since the loop below indexes both vectors with the
  // same i.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].address, before[i].address);
}

// A count of 0 still allocates one record, all zero, and the list file is the only one opened.
TEST_F(ModelLists, AnEmptyListHoldsItsLastRecordAndLoadsNoModel) {
  add_member("NONE.LST", build_model_list({}));
  load_list(guest_text("NONE.LST"));
  EXPECT_EQ(block_bytes(BlockEntry(CacheLists::blocks.get()).block().get()),
            Bytes(ModelListEntry::kBytes));
  EXPECT_EQ(CacheLists::models.get(), 0u);
  EXPECT_EQ(g_memory_resources.opens, std::vector<std::string>{"NONE.LST"});
}

TEST_F(ModelLists, AListThatCannotBeReadEndsInTheReport) {
  Bytes short_list = build_model_list({{1000, 0, "SHIP.3D", "SHIP.TEX"}});
  // One entry and the closing record make 104 bytes after the count; cutting one leaves 103, so
  // even the loss of the last zero byte must be noticed.
  short_list.resize(short_list.size() - 1);
  // The cases break the count itself (two of its four bytes, then a value no file can hold), take
  // the member away, or fail the 52-byte block that even an empty list needs.
  const std::vector<RefusedLoad> cases = {
      {"a record short",
       short_list,
       0,
       {"L.LST: ends before the 104 bytes that its header announces"}},
      {"no count", {1, 0}, 0, {"L.LST: ends inside its header"}},
      {"count past any file",
       {0xFF, 0xFF, 0xFF, 0xFF},
       0,
       {"L.LST: counts 4294967295 entries, more than a file holds"}},
      {"missing", {}, 0, {"Cannot open L.LST", "Model list missing"}},
      {"no memory for the block",
       build_model_list({}),
       ModelListEntry::kBytes,
       {"No memory for list L.LST", "Model list not loaded"}},
  };
  expect_refused(
      "L.LST", cases, [this] { load_list(guest_text("L.LST")); },
      [] {
        EXPECT_EQ(CacheLists::blocks.get(), 0u);
        EXPECT_TRUE(live_heap_blocks().empty());
      });
}

}  // namespace
