/*
 * Keeps loaded pictures in a linked list by name and tears down all the cache lists of the
 * library. `link_cache_entry` puts an entry at the head with no extra users, and
 * `release_list_entry` counts them down before it frees. The freeing helpers serve both that
 * counted release and the unconditional shutdown in `cache_free_all`.
 */
#include "game/pictures/picture_cache.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/load_report.h"

namespace {

// Texts of the game's data: the report of a picture entry that cannot be
// allocated.
constexpr std::uint32_t kNoEntryLines[] = {0x502230, 0x502264};

void free_cache_block(std::uint32_t block) { game_call<GameFn::picture_free>(block); }

// Frees the entry's picture, when it has one: its pixels, its second buffer
// and the record.
void free_cached_picture(const CacheEntry& entry) {
  const Picture picture(entry.item().get());
  if (picture.address() == 0) return;
  // `picture_load` sets the second buffer to 0, so a picture left as loaded passes 0 to
  // `picture_free` for it.
  free_cache_block(picture.pixels().get());
  free_cache_block(picture.second_buffer().get());
  free_cache_block(picture.address());
}

// Frees a list from its head: the head moves on to the next entry before
// `free_contents` and the entry's own release run on the current one.
template <typename Entry, typename FreeContents>
void free_list(GuestField<std::uint32_t> head, FreeContents free_contents) {
  while (head.get() != 0) {
    const Entry entry(head.get());
    // The next entry is read while the current one is still allocated; after the release below its
    // link could no longer be relied on.
    head.set(entry.next().get());
    free_contents(entry);
    free_cache_block(entry.address());
  }
}

}  // namespace

std::uint32_t link_cache_entry(GuestField<std::uint32_t> list, std::uint32_t item,
                               std::uint32_t name) {
  const CacheEntry entry(game_call<GameFn::picture_alloc>(CacheEntry::kBytes));
  if (entry.address() == 0) return 0;
  copy_guest_text_bounded(entry.name(), name, kLibraryNameBytes);
  entry.extra_users().set(0);
  entry.item().set(item);
  // The old head goes into the new entry before the head is replaced. In the other order the entry
  // would link to itself and a search of the list would not end.
  entry.next().set(list.get());
  list.set(entry.address());
  return entry.address();
}

void free_cached_model(const CacheEntry& entry) {
  const Model model(entry.item().get());
  if (model.address() == 0) return;
  free_cache_block(model.palette().get());
  game_call<GameFn::texture_table_release>(model.texture_entries().get());
  free_cache_block(model.address());
}

void free_texture_entries(std::uint32_t entries, std::int32_t count) {
  if (entries == 0) return;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t picture =
        TextureEntry(entries + static_cast<std::uint32_t>(i) * TextureEntry::kBytes)
            .picture()
            .get();
    // Other texture entries may share the picture, so it is released, not freed. Three loads of
    // one file leave 2 extra users; two releases bring that to 0 and the third frees it.
    if (picture != 0) game_call<GameFn::picture_release>(picture);
  }
  // A count of 0 or less skips the loop, but the array itself is still freed.
  free_cache_block(entries);
}

void free_table_entries(const TextureTable& table) {
  free_texture_entries(table.entries().get(), table.count().get());
}

std::uint32_t picture_cache_find(std::uint32_t name) {
  return find_named_entry<CacheEntry>(CacheLists::pictures, name);
}

void picture_cache_add(std::uint32_t picture, std::uint32_t name) {
  if (link_cache_entry(CacheLists::pictures, picture, name) == 0) {
    fail_picture_load(GameFn::picture_cache_add, {LoadReportLine::text(kNoEntryLines[0]),
                                                  LoadReportLine::text(kNoEntryLines[1])});
  }
}

void picture_release(std::uint32_t picture) {
  release_list_entry<CacheEntry>(CacheLists::pictures, picture, &CacheEntry::item,
                                 &free_cached_picture);
}

void cache_clear_all() {
  for (const GuestField<std::uint32_t> head :
       {CacheLists::pictures, CacheLists::texture_tables, CacheLists::blocks, CacheLists::models,
        CacheLists::spare}) {
    head.set(0);
  }
  game_call<GameFn::clear_draw_script_bindings>();
}

void cache_free_all() {
  free_list<BlockEntry>(CacheLists::blocks,
                        [](const BlockEntry& entry) { free_cache_block(entry.block().get()); });
  free_list<CacheEntry>(CacheLists::models, &free_cached_model);
  // Tables go before pictures because freeing their entries calls `picture_release`, which
  // searches the picture list.
  free_list<TextureTable>(CacheLists::texture_tables, &free_table_entries);
  free_list<CacheEntry>(CacheLists::pictures, &free_cached_picture);
  free_list<SpareEntry>(CacheLists::spare, [](const SpareEntry&) {});
}
