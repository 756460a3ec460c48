// The picture cache and the operations over all of the library's cache
// lists: emptying the heads at start-up and freeing everything at shutdown.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "runtime/machine/guest_record.h"

// Game functions (arguments and results as the guest sees them).

// The first `CacheEntry` of the picture list whose name equals `name`
// (case-sensitive), or 0.
std::uint32_t picture_cache_find(std::uint32_t name);
// Enters `picture` at the head of the picture list under `name` with one
// user. An entry that cannot be allocated ends the game with the library's
// load report.
void picture_cache_add(std::uint32_t picture, std::uint32_t name);
// Takes one user off the picture's entry; the last one frees the picture,
// its blocks and the entry. A picture not in the list is left alone.
void picture_release(std::uint32_t picture);

// Empties the five heads without freeing anything and discards the pending
// bindings of the object-drawing script.
void cache_clear_all();
// Frees every entry of every list, whatever its count: the blocks, the
// models (with their palettes and texture tables), the texture tables (with
// their pictures), the pictures, then the spare list; every head ends 0.
void cache_free_all();

// What the library's caches share.

// Allocates a `CacheEntry` for `item` under `name` (cut to fit the entry)
// with one user and links it in at the head of `list`; the entry, or 0 when
// it cannot be allocated.
std::uint32_t link_cache_entry(GuestField<std::uint32_t> list, std::uint32_t item,
                               std::uint32_t name);

// The first entry of `list` (a list of `CacheEntry` or `TextureTable`
// records) whose name equals `name` (case-sensitive), or 0.
template <typename Entry>
std::uint32_t find_named_entry(GuestField<std::uint32_t> list, std::uint32_t name) {
  for (Entry entry(list.get()); entry.address() != 0; entry = Entry(entry.next().get())) {
    if (game_call<GameFn::picture_strcmp>(entry.name(), name) == 0) return entry.address();
  }
  return 0;
}

// Finds the entry of `list` whose `key` field holds `item`; none: nothing.
// An entry with extra users loses one; otherwise `free_contents` frees what
// it holds, and the entry is unlinked and freed.
template <typename Entry>
void release_list_entry(GuestField<std::uint32_t> list, std::uint32_t item,
                        GuestField<std::uint32_t> (Entry::*key)() const,
                        void (*free_contents)(const Entry& entry)) {
  for (GuestField<std::uint32_t> link = list; link.get() != 0;) {
    const Entry entry(link.get());
    if ((entry.*key)().get() != item) {
      link = entry.next();
      continue;
    }
    if (entry.extra_users().get() > 0) {
      entry.extra_users().set(entry.extra_users().get() - 1);
      return;
    }
    free_contents(entry);
    link.set(entry.next().get());
    game_call<GameFn::picture_free>(entry.address());
    return;
  }
}

// Frees the entry's model, when it has one: its palette, its texture table
// (released) and the model.
void free_cached_model(const CacheEntry& entry);
// Releases the picture of each of the `count` texture entries that has one
// and frees the entries; nothing for no entries (0).
void free_texture_entries(std::uint32_t entries, std::int32_t count);
// The same for the entries of a texture table.
void free_table_entries(const TextureTable& table);
