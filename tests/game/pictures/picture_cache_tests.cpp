/*
 * Checks how the picture library loads, shares and frees pictures, with files built in memory and
 * a fake heap that records allocations and frees. A load opens the file, picks a decoder by the
 * name's extension, stores the picture in a texture entry, hands the palette to a slot and links a
 * cache entry at the head of the picture list. Later loads of the same name share that entry and
 * releases undo them one at a time. The `CacheFreeAll` tests add hand-linked lists of blocks,
 * models and texture tables and check the exact order in which they are freed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/picture_stream.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/picture_files.h"
#include "tests/game/pictures/picture_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

// A picture of 8 x 2 pixels in each of the three kinds of file (a width
// that the ILBM decoder's rows keep as it is).
const Bytes kPixels = {1, 2, 3, 0, 1, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3};

// `pixels` must hold width x height values from 0 to 3, since the image goes with a table of four
// colours; `kPixels` fits the default 8 x 2.
Bytes gif_file(std::uint16_t width = 8, std::uint16_t height = 2, const Bytes& pixels = kPixels) {
  return build_gif(single_image_gif(width, height, 2, pixels));
}

Bytes ilbm_file() {
  IlbmPicture picture;
  picture.width = 8;
  picture.height = 2;
  picture.pixels = kPixels;
  picture.colour_map = test_palette(256);
  return build_ilbm(picture);
}

Bytes pcx_file() {
  PcxPicture picture;
  picture.width = 8;
  picture.height = 2;
  picture.pixels = kPixels;
  picture.palette = test_palette(256);
  return build_pcx(picture);
}

// A valid screen and colour table with no image after them, so the decoder finds nothing to draw
// and the load has to fail.
Bytes gif_without_image() {
  GifFile file;
  file.screen_width = 8;
  file.screen_height = 2;
  file.global_table = test_palette(4);
  return build_gif(file);
}

// The first entry of the picture list, the entry after it.
CacheEntry first_picture_entry() { return CacheEntry(CacheLists::pictures.get()); }

class PictureCache : public PictureTest {
 protected:
  // A `TextureEntry` whose picture field holds kUntouchedRecordWord.
  std::uint32_t texture_entry() {
    const std::uint32_t entry = guest_buffer(TextureEntry::kBytes);
    TextureEntry(entry).picture().set(kUntouchedRecordWord);
    return entry;
  }
  // A palette slot holding `palette`.
  std::uint32_t palette_slot(std::uint32_t palette = 0) {
    const std::uint32_t slot = guest_buffer(4);
    wr32(slot, palette);
    return slot;
  }
  // `picture_load`(name, entry, slot); the picture the entry holds after it.
  std::uint32_t load(std::string_view name, std::uint32_t entry, std::uint32_t slot) {
    game_call<GameFn::picture_load>(guest_text(name), entry, slot);
    return TextureEntry(entry).picture().get();
  }
  static void release(std::uint32_t picture) { game_call<GameFn::picture_release>(picture); }

  // Expects nothing loaded: the entry untouched, nothing cached, nothing
  // left allocated and the stream closed.
  static void expect_nothing_loaded(std::uint32_t entry) {
    EXPECT_EQ(TextureEntry(entry).picture().get(), kUntouchedRecordWord);
    EXPECT_EQ(CacheLists::pictures.get(), 0u);
    // Entries and slots come from `guest_buffer` and are not counted among the heap blocks, so the
    // heap can be empty while they exist.
    EXPECT_TRUE(live_heap_blocks().empty());
    EXPECT_EQ(rds32(kPictureStreamSlot), -1);
  }

  GameCallRecorder recorder_;
};

TEST_F(PictureCache, EachKindOfFileLoadsThroughItsDecoderIntoACachedPicture) {
  const struct {
    const char* name;
    Bytes file;
    Bytes palette;
  } cases[] = {{"SHIP.GIF", gif_file(), test_palette(4)},
               {"SHIP.LBM", ilbm_file(), test_palette(256)},
               {"SHIP.PCX", pcx_file(), test_palette(256)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_shell_heap_fakes(true);
    // The previous case's entry would otherwise still be linked, and the new entry's `next` would
    // not be 0.
    CacheLists::pictures.set(0);
    add_member(c.name, c.file);
    const std::uint32_t entry = texture_entry();
    const std::uint32_t slot = palette_slot();
    const Picture picture(load(c.name, entry, slot));

    ASSERT_NE(picture.address(), 0u);
    EXPECT_EQ(peek_bytes(picture.address(), 12), Bytes(12, 0));
    EXPECT_EQ(picture.width().get(), 8);
    EXPECT_EQ(picture.height().get(), 2);
    EXPECT_EQ(block_bytes(picture.pixels().get()), kPixels);
    EXPECT_EQ(picture.second_buffer().get(), 0u);
    const Bytes palette = block_bytes(rd32(slot));
    // The palette block may be larger than the file's colour table, as with the four-colour GIF,
    // so only the leading bytes are compared.
    ASSERT_GE(palette.size(), c.palette.size());
    EXPECT_TRUE(std::equal(c.palette.begin(), c.palette.end(), palette.begin()));

    const CacheEntry cached = first_picture_entry();
    EXPECT_EQ(peek_text(cached.name()), c.name);
    EXPECT_EQ(cached.extra_users().get(), 0);
    EXPECT_EQ(cached.item().get(), picture.address());
    EXPECT_EQ(cached.next().get(), 0u);
    EXPECT_EQ(rds32(kPictureStreamSlot), -1);
    // The picture, its pixels, the palette and the entry.
    EXPECT_EQ(live_heap_blocks().size(), 4u);
  }
}

TEST_F(PictureCache, ThePrefixedNameIsTriedFirstThenTheBareOne) {
  // The prefix is joined to the name without a separator: "HI" and "SHIP.GIF" give "HISHIP.GIF".
  // The two files differ in width, 4 against 8, which shows which one was opened. No "HIBOAT.GIF"
  // exists, so that load falls back to the bare name, and the cache keeps the name that opened.
  poke_text(kPicturePrefix, "HI");
  add_member("HISHIP.GIF", gif_file(4, 1, {1, 1, 1, 1}));
  add_member("SHIP.GIF", gif_file());
  add_member("BOAT.GIF", gif_file());

  EXPECT_EQ(Picture(load("SHIP.GIF", texture_entry(), palette_slot(1))).width().get(), 4);
  EXPECT_EQ(peek_text(first_picture_entry().name()), "HISHIP.GIF");
  EXPECT_EQ(Picture(load("BOAT.GIF", texture_entry(), palette_slot(1))).width().get(), 8);
  EXPECT_EQ(peek_text(first_picture_entry().name()), "BOAT.GIF");
}

TEST_F(PictureCache, AFileThatOpensUnderNeitherNameLeavesTheEntryAlone) {
  poke_text(kPicturePrefix, "ART");
  const std::uint32_t entry = texture_entry();
  load("GONE.GIF", entry, palette_slot());
  expect_nothing_loaded(entry);
}

TEST_F(PictureCache, PathsAndCacheNamesAreCutTo79Characters) {
  const std::string long_name = "A.GIF" + std::string(85, 'X');
  // The prefix takes 70 of the 79 characters and leaves 9 for the name, "A.GIFXXXX", so the
  // extension survives the cut. The bare name is 5 + 85 = 90 characters long and loses its last
  // 11.
  const std::string prefixed = (std::string(70, 'P') + long_name).substr(0, 79);
  add_member(prefixed, gif_file(4, 1, {1, 1, 1, 1}));
  add_member(long_name.substr(0, 79), gif_file());

  poke_text(kPicturePrefix, std::string(70, 'P'));
  const Picture first(load(long_name, texture_entry(), palette_slot(1)));
  EXPECT_EQ(first.width().get(), 4);
  EXPECT_EQ(peek_text(first_picture_entry().name()), prefixed);

  poke_text(kPicturePrefix, "");
  const Picture second(load(long_name, texture_entry(), palette_slot(1)));
  EXPECT_EQ(second.width().get(), 8);
  EXPECT_EQ(peek_text(first_picture_entry().name()), long_name.substr(0, 79));
  // The second load opened another path, so it gets an entry of its own at the head of the list
  // instead of counting as another user of the first picture.
  EXPECT_EQ(first_picture_entry().extra_users().get(), 0);
  EXPECT_EQ(first_picture_entry().item().get(), second.address());
}

TEST_F(PictureCache, TheFirstThreeLettersAfterTheFirstDotChooseTheDecoderWhateverTheirCase) {
  // "A.B.GIF" has no decoder because the letters are taken after the first dot, giving "B.G", and
  // "A.GI" has too few of them. "A.gIfx" matches since letters after the third are ignored.
  const struct {
    const char* name;
    GameFn decoder;  // return_minus_one: none
  } cases[] = {{"A.GIF", GameFn::picture_decode_gif},    {"A.gIfx", GameFn::picture_decode_gif},
               {"A.lbm", GameFn::picture_decode_ilbm},   {"A.PcX", GameFn::picture_decode_pcx},
               {"A.PCXGIF", GameFn::picture_decode_pcx}, {"A.B.GIF", GameFn::return_minus_one},
               {"NODOT", GameFn::return_minus_one},      {"A.GI", GameFn::return_minus_one},
               {"A.", GameFn::return_minus_one}};
  // The decoders fail, so that nothing is kept.
  for (const GameFn decoder :
       {GameFn::picture_decode_gif, GameFn::picture_decode_ilbm, GameFn::picture_decode_pcx})
    recorder_.fake(decoder, 1, [](const RecordedCall&) { return 1u; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.clear();
    // The content is a GIF under each of these names, so the choice of decoder can depend on the
    // name alone.
    add_member(c.name, gif_file());
    const std::uint32_t entry = texture_entry();
    load(c.name, entry, palette_slot());
    expect_nothing_loaded(entry);
    if (c.decoder == GameFn::return_minus_one) {
      EXPECT_TRUE(recorder_.calls().empty());
    } else {
      ASSERT_EQ(recorder_.calls().size(), 1u);
      EXPECT_EQ(recorder_.calls()[0].function, c.decoder);
    }
  }
}

TEST_F(PictureCache, AFailedDecodeOrPictureAllocationKeepsTheEntryAndFreesTheDecodersBlocks) {
  Bytes cut_short = gif_file();
  cut_short.resize(cut_short.size() - 4);  // the image data ends early
  // The first two files fail inside the decoder. The last two decode fully and then fail on the
  // picture record, when the pixels and palette already exist and have to be freed by the loader.
  const struct {
    const char* name;
    Bytes file;
    std::uint32_t failing_allocation;  // 0: none
  } cases[] = {{"CUT.GIF", cut_short, 0},
               {"NOIMAGE.GIF", gif_without_image(), 0},
               {"SHIP.GIF", gif_file(), Picture::kBytes},
               {"SHIP.PCX", pcx_file(), Picture::kBytes}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_shell_heap_fakes(true);
    // The size is copied into the function because the hook stays installed after this pass of the
    // loop. A size of 0 fails no real request.
    g_shell_fakes.alloc_fails_for = [size = c.failing_allocation](std::uint32_t bytes) {
      return bytes == size;
    };
    add_member(c.name, c.file);
    const std::uint32_t entry = texture_entry();
    const std::uint32_t slot = palette_slot();
    load(c.name, entry, slot);
    expect_nothing_loaded(entry);
    // The palette of a failed load must not reach the slot, or the slot would point to a freed
    // block.
    EXPECT_EQ(rd32(slot), 0u);
  }
}

TEST_F(PictureCache, ThePaletteGoesToAnEmptySlotAndIsFreedWhenTheSlotHoldsOne) {
  add_member("A.GIF", gif_file());
  add_member("B.GIF", gif_file(2, 1, {3, 2}));
  const std::uint32_t slot = palette_slot();
  load("A.GIF", texture_entry(), slot);
  const std::uint32_t first_palette = rd32(slot);
  ASSERT_NE(first_palette, 0u);
  // Counted after the first load, so the difference below covers the second load alone.
  const auto live_before = live_heap_blocks().size();

  load("B.GIF", texture_entry(), slot);
  EXPECT_EQ(rd32(slot), first_palette);
  // The picture, its pixels and its entry; its palette went.
  EXPECT_EQ(live_heap_blocks().size(), live_before + 3);
}

TEST_F(PictureCache, TwoLoadsShareOnePictureAndTwoReleasesFreeIt) {
  add_member("SHIP.GIF", gif_file());
  const std::uint32_t slot = palette_slot();
  const std::uint32_t first_entry = texture_entry();
  const std::uint32_t second_entry = texture_entry();
  const std::uint32_t picture = load("SHIP.GIF", first_entry, slot);
  const auto allocations = g_shell_fakes.allocs.size();
  const auto closes = g_memory_resources.closes.size();

  // The file is opened again before the cached picture is found, which is why a second load still
  // costs one stream buffer and one close although nothing is decoded.
  EXPECT_EQ(load("SHIP.GIF", second_entry, slot), picture);
  EXPECT_EQ(first_picture_entry().extra_users().get(), 1);
  EXPECT_EQ(first_picture_entry().next().get(), 0u);
  // Only the stream's buffer was allocated; the stream is closed again.
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations + 1);
  EXPECT_EQ(g_memory_resources.closes.size(), closes + 1);
  EXPECT_EQ(rds32(kPictureStreamSlot), -1);

  const auto frees = g_shell_fakes.frees.size();
  // An address inside the picture's block is not the address of a cached item, so this call must
  // neither free anything nor lower the user count.
  release(picture + 4);  // no picture of the cache
  release(picture);
  EXPECT_EQ(g_shell_fakes.frees.size(), frees);
  // `extra_users` counts users beyond the first: two loads make it 1, the first release brings it
  // back to 0, and the next one unlinks the entry and frees the picture.
  EXPECT_EQ(first_picture_entry().extra_users().get(), 0);
  release(picture);
  EXPECT_EQ(CacheLists::pictures.get(), 0u);
  // Only the palette, which the slot owns, is left.
  ASSERT_EQ(live_heap_blocks().size(), 1u);
  EXPECT_EQ(live_heap_blocks()[0].address, rd32(slot));
}

TEST_F(PictureCache, ReleasingAPictureInTheMiddleOfTheListLinksItsNeighbours) {
  for (const char* name : {"A.GIF", "B.GIF", "C.GIF"}) add_member(name, gif_file());
  const std::uint32_t slot = palette_slot();
  const std::uint32_t a = load("A.GIF", texture_entry(), slot);
  const std::uint32_t b = load("B.GIF", texture_entry(), slot);
  const std::uint32_t c = load("C.GIF", texture_entry(), slot);
  release(b);
  // New entries go to the head, so the list was C, B, A, and removing B must make C point to A.
  const CacheEntry first = first_picture_entry();
  EXPECT_EQ(first.item().get(), c);
  EXPECT_EQ(CacheEntry(first.next().get()).item().get(), a);
  EXPECT_EQ(CacheEntry(first.next().get()).next().get(), 0u);
  EXPECT_EQ(game_call<GameFn::picture_cache_find>(guest_text("B.GIF")), 0u);
  // The lookup returns the address of the cache entry, not of the picture. Unlike the choice of
  // decoder it minds the case of letters, so "a.gif" is not found.
  EXPECT_EQ(game_call<GameFn::picture_cache_find>(guest_text("A.GIF")), first.next().get());
  EXPECT_EQ(game_call<GameFn::picture_cache_find>(guest_text("a.gif")), 0u);
}

TEST_F(PictureCache, ClearAllEmptiesTheHeadsAndDiscardsTheDrawScriptBindings) {
  recorder_.fake(GameFn::clear_draw_script_bindings, 0);
  // The heads get an address that belongs to no heap block: clearing sets them to 0 without
  // freeing what they point to, unlike `cache_free_all`.
  for (const auto head : {CacheLists::pictures, CacheLists::texture_tables, CacheLists::blocks,
                          CacheLists::models, CacheLists::spare})
    head.set(0x123450);
  game_call<GameFn::cache_clear_all>();
  for (const auto head : {CacheLists::pictures, CacheLists::texture_tables, CacheLists::blocks,
                          CacheLists::models, CacheLists::spare})
    EXPECT_EQ(head.get(), 0u);
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{{GameFn::clear_draw_script_bindings, {}}}));
  EXPECT_TRUE(g_shell_fakes.frees.empty());
}

// Lists built by hand with the library's allocation, as the model and
// texture-table loaders leave them.
class CacheFreeAll : public PictureCache {
 protected:
  // Blocks come from the library's own allocator, so that they count as live heap blocks and their
  // frees are recorded.
  static std::uint32_t block(std::uint32_t bytes) {
    return game_call<GameFn::picture_alloc>(bytes);
  }
  // Links `entry` at the head of `list` through its link at `link`.
  static void link(GuestField<std::uint32_t> list, std::uint32_t entry, std::uint32_t link) {
    wr32(entry + link, list.get());
    list.set(entry);
  }
  static std::uint32_t block_entry(std::uint32_t contents) {
    const BlockEntry entry(block(BlockEntry::kBytes));
    entry.block().set(contents);
    link(CacheLists::blocks, entry.address(), 4);
    return entry.address();
  }
  // Sets the item and the link alone; the name and the user count stay as the allocation left
  // them, so the freeing under test cannot rely on them.
  static std::uint32_t cache_entry(GuestField<std::uint32_t> list, std::uint32_t item) {
    const CacheEntry entry(block(CacheEntry::kBytes));
    entry.item().set(item);
    link(list, entry.address(), 88);
    return entry.address();
  }
  static std::uint32_t texture_table(std::uint32_t entries, std::int32_t count) {
    const TextureTable table(block(TextureTable::kBytes));
    table.entries().set(entries);
    table.count().set(count);
    link(CacheLists::texture_tables, table.address(), 92);
    return table.address();
  }
};

TEST_F(CacheFreeAll, OnEmptyListsDoesNothing) {
  // Faked so that an unwanted call would be recorded and fail the test.
  recorder_.fake(GameFn::texture_table_release, 1);
  game_call<GameFn::cache_free_all>();
  EXPECT_TRUE(g_shell_fakes.frees.empty());
  EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(CacheFreeAll, FreesEveryListInItsOrderWhateverTheCountsAndLeavesTheHeapAsBefore) {
  // The picture list holds two loaded pictures; the one of "A.GIF" has a
  // second user, and a texture table names it.
  add_member("A.GIF", gif_file());
  add_member("B.GIF", gif_file(2, 1, {3, 2}));
  const std::uint32_t slot = palette_slot(1);  // every decoded palette is freed
  const std::uint32_t a = load("A.GIF", texture_entry(), slot);
  load("A.GIF", texture_entry(), slot);
  const std::uint32_t b = load("B.GIF", texture_entry(), slot);
  const Picture picture_b(b);
  // Gives B a second buffer, which A lacks, so both forms of a picture are freed: pixels, then the
  // second buffer if there is one, then the picture.
  picture_b.second_buffer().set(block(32));
  const CacheEntry entry_b = first_picture_entry();
  const CacheEntry entry_a(entry_b.next().get());

  const std::uint32_t raw_1 = block(104), raw_2 = block(52);
  const std::uint32_t block_entry_1 = block_entry(raw_1);
  const std::uint32_t block_entry_2 = block_entry(raw_2);

  const std::uint32_t table_entries = block(2 * TextureEntry::kBytes);
  // The table refers to a picture that the picture list holds as well; it must be freed once, with
  // the picture list.
  TextureEntry(table_entries + TextureEntry::kBytes).picture().set(a);
  const std::uint32_t table = texture_table(table_entries, 2);
  // A count of 5 with no entries: the table must be freed by itself, without following the count.
  const std::uint32_t empty_table = texture_table(0, 5);

  const Model model(block(64));
  model.palette().set(block(768));
  // The model shares its texture entries with the listed table. They are passed to
  // `texture_table_release` when the model goes, but the block itself is freed with the table.
  model.texture_entries().set(table_entries);
  const std::uint32_t model_entry = cache_entry(CacheLists::models, model.address());
  const std::uint32_t empty_model_entry = cache_entry(CacheLists::models, 0);

  const std::uint32_t spare = block(88);
  link(CacheLists::spare, spare, 84);

  recorder_.fake(GameFn::texture_table_release, 1, [](const RecordedCall&) {
    // The model's table is still listed while the model goes.
    EXPECT_NE(CacheLists::texture_tables.get(), 0u);
    return 0u;
  });
  // Drops the frees made by the loads, such as the decoded palettes, so that the list below holds
  // those of `cache_free_all` alone.
  g_shell_fakes.frees.clear();
  game_call<GameFn::cache_free_all>();

  std::vector<std::uint32_t> freed;
  for (const FreeCall& call : g_shell_fakes.frees) freed.push_back(call.block);
  const Picture picture_a(a);
  // Contents go before the record that points to them, and the newest entry of each list comes
  // first. Some addresses are read from records already freed, so the fake heap must leave the
  // bytes of freed blocks in place.
  EXPECT_EQ(freed, (std::vector<std::uint32_t>{
                       raw_2, block_entry_2, raw_1, block_entry_1,           // blocks
                       empty_model_entry,                                    // models
                       model.palette().get(), model.address(), model_entry,  //
                       empty_table,                                          // tables
                       table_entries, table,                                 //
                       picture_b.pixels().get(), picture_b.second_buffer().get(), b,
                       entry_b.address(),                               // pictures
                       picture_a.pixels().get(), a, entry_a.address(),  //
                       spare}));                                        // spare
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{{GameFn::texture_table_release, {table_entries}}}));
  for (const auto head : {CacheLists::pictures, CacheLists::texture_tables, CacheLists::blocks,
                          CacheLists::models, CacheLists::spare})
    EXPECT_EQ(head.get(), 0u);
  EXPECT_TRUE(live_heap_blocks().empty());
}

}  // namespace
