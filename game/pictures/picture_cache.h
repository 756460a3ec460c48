// The picture cache and the operations over all of the library's cache
// lists: emptying the heads at start-up and freeing everything at shutdown.
#pragma once

#include <cstdint>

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

// What the picture and the model cache share.

// Allocates a `CacheEntry` for `item` under `name` (cut to fit the entry)
// with one user and links it in at the head of `list`; the entry, or 0 when
// it cannot be allocated.
std::uint32_t link_cache_entry(GuestField<std::uint32_t> list, std::uint32_t item,
                               std::uint32_t name);
// Finds the `CacheEntry` of `list` whose item is `item`; none: nothing. An
// entry with extra users loses one; otherwise `free_item` frees the item,
// and the entry is unlinked and freed.
void release_cache_item(GuestField<std::uint32_t> list, std::uint32_t item,
                        void (*free_item)(std::uint32_t item));
