/*
 * Tests how a model's texture table is read, how its pictures and palette are loaded, and how
 * tables and pictures are shared between models and released. The fixture serves models, pictures
 * and a table from memory; the tests call the guest routines and then read the guest records and
 * the heads of the cache lists. Several finish by checking that no heap block is live, which
 * catches anything a release or a refused load leaves behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/model_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/model_files.h"
#include "tests/game/pictures/model_test.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/support/memory_resources.h"

namespace {

// Pictures with a palette of four colours (GIF) and of 256 (PCX), and one
// without a palette.
Bytes texture_gif_file() { return build_gif(single_image_gif(2, 1, 2, {1, 2})); }

Bytes texture_pcx_file() {
  PcxPicture picture;
  picture.width = 2;
  picture.height = 2;
  picture.pixels = {3, 4, 5, 6};
  picture.palette = test_palette(256);
  return build_pcx(picture);
}

// Clearing the colour table before the file is built leaves the same picture as texture_gif_file,
// but with no palette to hand out.
Bytes gif_without_palette() {
  GifFile file = single_image_gif(2, 1, 2, {1, 2});
  file.global_table.clear();
  return build_gif(file);
}

TextureEntry texture_entry(std::uint32_t entries, std::uint32_t index) {
  return TextureEntry(entries + index * TextureEntry::kBytes);
}

// Counts exact names in the log of opened resources, so 1 after two loads means that the second
// was served from the cache.
std::size_t times_opened(const std::string& name) {
  const auto& opens = g_memory_resources.opens;
  return static_cast<std::size_t>(std::count(opens.begin(), opens.end(), name));
}

// A model that uses materials 0 to 2 and a table of a GIF, a PCX and an
// entry without a picture.
class TextureTables : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    add_member("SHIP.3D", build_model(three_part_model()).file);
    add_member("BOAT.3D", build_model(three_part_model()).file);
    add_member("A.GIF", texture_gif_file());
    add_member("B.PCX", texture_pcx_file());
    TextureTableData table;
    // Three entries are needed because the model's faces go up to material 2; a shorter table is
    // refused.
    table.entries = {{.picture = "A.GIF"}, {.picture = "B.PCX"}, {}};
    add_member("SHIP.TEX", build_texture_table(table));
  }

  // With no table loaded the list head is 0 and so is the address of the result, so its fields may
  // be read only after a successful load.
  static TextureTable first_table() { return TextureTable(CacheLists::texture_tables.get()); }
};

// The table record counts users beyond the first: two models make extra_users 1, the first release
// brings it to 0, and the second frees the table and its pictures.
TEST_F(TextureTables, ATableForTwoModelsIsReadOnceSharedAndFreedWithTheLastOfThem) {
  const Model ship(load_model("SHIP.3D"));
  const Model boat(load_model("BOAT.3D"));
  load_textured(ship.address(), "SHIP.TEX");
  load_textured(boat.address(), "SHIP.TEX");

  EXPECT_EQ(times_opened("SHIP.TEX"), 1u);
  const std::uint32_t entries = ship.texture_entries().get();
  ASSERT_NE(entries, 0u);
  EXPECT_EQ(boat.texture_entries().get(), entries);
  const Bytes palette = block_bytes(ship.palette().get());  // the GIF's four colours
  // Four colours of three bytes take 12 bytes; the block may be longer, so only its start is
  // compared.
  ASSERT_GE(palette.size(), 12u);
  EXPECT_EQ(Bytes(palette.begin(), palette.begin() + 12), test_palette(4));
  // The palette goes to the model whose load decoded the pictures. The boat found the table
  // already listed, so it gets none.
  EXPECT_EQ(boat.palette().get(), 0u);
  const TextureTable table = first_table();
  EXPECT_EQ(peek_text(table.name()), "SHIP.TEX");
  EXPECT_EQ(table.extra_users().get(), 1);
  EXPECT_EQ(table.count().get(), 3);
  EXPECT_EQ(table.entries().get(), entries);
  EXPECT_EQ(table.next().get(), 0u);
  EXPECT_EQ(game_call<GameFn::model_find_textured>(guest_text("SHIP.TEX")), table.address());
  // The lookup compares names with their case, so the lower-case spelling finds nothing.
  EXPECT_EQ(game_call<GameFn::model_find_textured>(guest_text("ship.tex")), 0u);

  // Each named entry holds its picture, the one without a name none, and
  // its attributes are those of the file; no file was opened for it.
  const Picture gif(texture_entry(entries, 0).picture().get());
  const Picture pcx(texture_entry(entries, 1).picture().get());
  ASSERT_NE(gif.address(), 0u);
  ASSERT_NE(pcx.address(), 0u);
  EXPECT_EQ(gif.width().get(), 2);
  EXPECT_EQ(gif.height().get(), 1);
  EXPECT_EQ(pcx.height().get(), 2);
  EXPECT_EQ(texture_entry(entries, 2).picture().get(), 0u);
  EXPECT_EQ(peek_bytes(entries + 2 * TextureEntry::kBytes, 12), Bytes(12, 0x5A));
  // The whole log is compared, which fixes the order as well: both models, the table once, then
  // the pictures in the order of the entries.
  EXPECT_EQ(g_memory_resources.opens,
            (std::vector<std::string>{"SHIP.3D", "BOAT.3D", "SHIP.TEX", "A.GIF", "B.PCX"}));

  release_model(ship.address());
  // The first release must leave the table where it is, because the boat still holds the same
  // entries address.
  EXPECT_EQ(first_table().address(), table.address());
  EXPECT_EQ(table.extra_users().get(), 0);
  EXPECT_NE(CacheLists::pictures.get(), 0u);
  release_model(boat.address());
  for (const auto head : {CacheLists::models, CacheLists::texture_tables, CacheLists::pictures})
    EXPECT_EQ(head.get(), 0u);
  EXPECT_TRUE(live_heap_blocks().empty());
}

// PLAIN.GIF comes first but has no palette, so the model receives the 256 colours of B.PCX. The
// four colours of A.GIF arrive too late and must be freed, or their block would still be live at
// the end.
TEST_F(TextureTables, TheFirstPictureDecodedWithAPaletteGivesItAndLaterPalettesAreFreed) {
  add_member("PLAIN.GIF", gif_without_palette());
  TextureTableData table;
  table.entries = {{.picture = "PLAIN.GIF"}, {.picture = "B.PCX"}, {.picture = "A.GIF"}};
  add_member("MIXED.TEX", build_texture_table(table));
  const Model ship(load_model("SHIP.3D"));
  load_textured(ship.address(), "MIXED.TEX");

  EXPECT_EQ(block_bytes(ship.palette().get()), test_palette(256));
  // The choice of palette does not affect the pictures: all three entries have one.
  for (std::uint32_t i = 0; i < 3; ++i)
    EXPECT_NE(texture_entry(ship.texture_entries().get(), i).picture().get(), 0u);
  release_model(ship.address());
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(TextureTables, PictureNamesOfTwentyCharactersAreUsedAsNineteen) {
  add_member("ABCDEFGHIJKLMNO.GIF", texture_gif_file());
  TextureTableData table;
  // The name has 20 characters and fills its field without a terminator. Its first 19 spell the
  // resource added above, so the load succeeds only if the last letter is dropped.
  table.entries = {{.picture = "ABCDEFGHIJKLMNO.GIFX"}, {}, {}};
  add_member("LONG.TEX", build_texture_table(table));
  const Model ship(load_model("SHIP.3D"));
  load_textured(ship.address(), "LONG.TEX");

  const TextureEntry entry = texture_entry(ship.texture_entries().get(), 0);
  EXPECT_NE(entry.picture().get(), 0u);
  EXPECT_EQ(times_opened("ABCDEFGHIJKLMNO.GIF"), 1u);
  // The entry itself still ends in X, so the name is shortened for the lookup and not in the
  // table.
  EXPECT_EQ(peek_bytes(entry.picture_name(), 20).back(), 'X');
}

TEST_F(TextureTables, ATableWithFewerEntriesThanTheModelsMaterialsEndsInTheReport) {
  // BOAT.3D uses only materials 0 and 1 (bit 15 marks a face drawn from
  // both sides); the table fits it but not SHIP.3D, from the file or the
  // list.
  ModelData boat = three_part_model();
  // Part 1 holds the face with material 2; without it the highest material is 1, which two entries
  // cover.
  boat.parts.erase(boat.parts.begin() + 1);
  add_member("BOAT.3D", build_model(boat).file);
  TextureTableData table;
  table.entries = {{}, {}};
  add_member("TWO.TEX", build_texture_table(table));
  add_member("TWO_TOO.TEX", build_texture_table(table));

  const std::string fault =
      ": too few entries for SHIP.3D, whose part 1 face 0 uses material 2 of 2";
  // Here the table comes from its file. With two entries the valid indexes are 0 and 1, so
  // material 2 is the first one out of range.
  EXPECT_EQ(report_of([this] { load_textured(load_model("SHIP.3D"), "TWO.TEX"); }),
            std::vector<std::string>{"TWO.TEX" + fault});
  EXPECT_TRUE(live_heap_blocks().empty());

  // The boat's load succeeds and leaves the table listed, so the ship's request below meets it in
  // the list and the same check has to be made there.
  load_textured(load_model("BOAT.3D"), "TWO_TOO.TEX");
  EXPECT_EQ(report_of([this] { load_textured(load_model("SHIP.3D"), "TWO_TOO.TEX"); }),
            std::vector<std::string>{"TWO_TOO.TEX" + fault});
  // The boat was never released by the test, yet its blocks have to be gone too once the report is
  // done.
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(TextureTables, AFileThatCannotBeReadOrListedEndsInTheReport) {
  TextureTableData table;
  table.entries = {{}, {}, {}};
  const Bytes file = build_texture_table(table);
  Bytes other_version = file;
  // Byte 8 carries the version as a number of hundredths: 111 is reported as 1.11 against the
  // library's 1.10.
  other_version[8] = 111;
  Bytes cut = file;
  cut.pop_back();
  // Each case gives a label, the file, the size of the allocation that is to fail (0 for none) and
  // the expected report lines. Entries take 36 bytes, so two fill 72 and three need 108, which is
  // also the size refused in the case without memory for the entries.
  const std::vector<RefusedLoad> cases = {
      {"count of 3 with room for 2",
       build_texture_table({{{}, {}}}, 3),
       0,
       {"T.TEX: 3 entries, more than its 72 bytes hold"}},
      {"entries cut short", cut, 0, {"T.TEX: ends before the 108 bytes that its header announces"}},
      {"header cut short",
       Bytes(file.begin(), file.begin() + 9),
       0,
       {"T.TEX: ends inside its header"}},
      {"version 111",
       other_version,
       0,
       {"Table version 1.11", "Library version 1.10", "Table version differs"}},
      {"missing", {}, 0, {"Cannot open T.TEX", "Texture table missing"}},
      {"no memory for the entries",
       file,
       108,
       {"No memory for table T.TEX", "Texture table not loaded"}},
      {"no memory for the table record",
       file,
       TextureTable::kBytes,
       {"No memory for a table record", "Texture tables not extended"}},
  };
  // The last function checks that a refused table has not stayed in the list, where a later load
  // of the same name would find it.
  expect_refused(
      "T.TEX", cases, [this] { load_textured(load_model("SHIP.3D"), "T.TEX"); },
      [] { EXPECT_EQ(CacheLists::texture_tables.get(), 0u); });
}

// The block of entries is filled by hand and never listed. Entries 0 and 2 name the same picture
// and entry 1 gets none, so the free has to release one picture twice and pass over the gap.
TEST_F(TextureTables, EntriesFreedWithoutAListReleaseTheirPictures) {
  const std::uint32_t entries = game_call<GameFn::picture_alloc>(3 * TextureEntry::kBytes);
  const std::uint32_t slot = guest_buffer(4);
  wr32(slot, 1);  // every decoded palette is freed
  game_call<GameFn::picture_load>(guest_text("A.GIF"), texture_entry(entries, 0).address(), slot);
  game_call<GameFn::picture_load>(guest_text("A.GIF"), texture_entry(entries, 2).address(), slot);
  // A null block has to be accepted even with a count that is not zero.
  game_call<GameFn::texture_entries_free>(0u, 5);
  game_call<GameFn::texture_entries_free>(entries, 3);
  EXPECT_EQ(CacheLists::pictures.get(), 0u);
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(TextureTables, SettingAPictureRegistersItOrCountsAKnownOneButSkipsAnEntryWithout) {
  const Model ship(load_model("SHIP.3D"));
  load_textured(ship.address(), "SHIP.TEX");
  const std::uint32_t entries = ship.texture_entries().get();
  const std::uint32_t gif = texture_entry(entries, 0).picture().get();
  const auto set_picture = [&ship](std::uint32_t source, std::int32_t index) {
    return game_call<GameFn::model_set_texture_picture>(ship.address(), source, index);
  };
  // Builds the record that the call reads: the picture's address in the first word, then a name
  // field of 20 bytes.
  const auto source = [this](std::uint32_t picture, std::string_view name) {
    const std::uint32_t record = guest_buffer(4 + 20);
    wr32(record, picture);
    poke_text(record + 4, name);
    return record;
  };

  // No picture in entry 2: nothing registered.
  const std::uint32_t pictures = CacheLists::pictures.get();
  // No picture was built at this address; a result of 1 means the entry was skipped, while 0 below
  // means the picture was set.
  EXPECT_EQ(set_picture(source(0x00CAFE00, "X.GIF"), 2), 1u);
  EXPECT_EQ(CacheLists::pictures.get(), pictures);
  EXPECT_EQ(texture_entry(entries, 2).picture().get(), 0u);

  // A picture under a new name goes into the cache.
  const std::uint32_t fresh = game_call<GameFn::picture_alloc>(Picture::kBytes);
  EXPECT_EQ(set_picture(source(fresh, "NEW.GIF"), 0), 0u);
  EXPECT_EQ(texture_entry(entries, 0).picture().get(), fresh);
  const CacheEntry added(CacheLists::pictures.get());
  EXPECT_EQ(peek_text(added.name()), "NEW.GIF");
  EXPECT_EQ(added.item().get(), fresh);

  // A known name gains a user; the entry's earlier picture is not released.
  EXPECT_EQ(set_picture(source(gif, "A.GIF"), 1), 0u);
  EXPECT_EQ(texture_entry(entries, 1).picture().get(), gif);
  const CacheEntry known(game_call<GameFn::picture_cache_find>(guest_text("A.GIF")));
  // A.GIF started with no extra users, and replacing it in entry 0 did not lower its count, so the
  // new use in entry 1 makes it 1.
  EXPECT_EQ(known.extra_users().get(), 1);
}

TEST_F(TextureTables, BlocksAreListedAtTheHeadAndAnEntryThatCannotBeAllocatedEndsInTheReport) {
  const std::uint32_t first = game_call<GameFn::cache_add_block>(0x00123400u);
  const std::uint32_t second = game_call<GameFn::cache_add_block>(0x00567800u);
  EXPECT_EQ(CacheLists::blocks.get(), second);
  EXPECT_EQ(BlockEntry(second).block().get(), 0x00567800u);
  EXPECT_EQ(BlockEntry(second).next().get(), first);
  EXPECT_EQ(BlockEntry(first).block().get(), 0x00123400u);
  EXPECT_EQ(BlockEntry(first).next().get(), 0u);
  // Detaches the two entries, whose block addresses are made up, so that nothing walking the list
  // later follows them.
  CacheLists::blocks.set(0);

  // Only a request of exactly this size fails, which aims the failure at the list entry.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes == BlockEntry::kBytes; };
  EXPECT_EQ(report_of([] { game_call<GameFn::cache_add_block>(0x00123400u); }),
            (std::vector<std::string>{"No memory for a block entry", "Block list not extended"}));
}

}  // namespace
