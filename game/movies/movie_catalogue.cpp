/*
 * Holds the list of movies in guest memory and answers questions about it. Loading parses a text
 * resource into lines, copies them into one allocated block of entries followed by their strings,
 * and then releases the resource. The other functions walk that block through
 * `movie_catalogue_size` and `movie_catalogue_entry`, so with no block held they see an empty
 * catalogue. The seen flags change when a movie is marked or a saved game is read, and they are
 * saved one byte per movie in catalogue order.
 */
#include "game/movies/movie_catalogue.h"
#include "game/records/movies_option.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/catalogue_text.h"
#include "game/shell/fatal_end.h"
#include "game/shell/saved_game_check.h"

namespace {

constexpr std::uint32_t kCatalogueAllocationKind = 0x4F0F9F;
constexpr std::uint32_t kCatalogueSourceFile = 0x4F0F8E;
constexpr std::uint32_t kCatalogueAllocationLine = 119;
constexpr std::uint32_t kNoCatalogueMemoryMessage = 0x4F0FA9;
constexpr std::uint32_t kCatalogueFreeSourceFile = 0x4F0FB9;
constexpr std::uint32_t kCatalogueFreeLine = 158;
constexpr std::int32_t kStreamEnd = -1;
constexpr std::uint32_t kShortestNameBuffer = 128;
constexpr std::int32_t kSeenFlagsDone = 0;
constexpr std::int32_t kSeenFlagsFailed = -1;

// Each line needs its entry plus two strings with their terminating zeros: a name of 8 and a title
// of 12 characters take 16 + 9 + 13 = 38 bytes. The sum is 64-bit so that an oversized catalogue
// is noticed rather than wrapped round.
std::uint64_t catalogue_bytes(const std::vector<CatalogueLine>& lines) {
  std::uint64_t bytes = 0;
  for (const CatalogueLine& line : lines)
    bytes += MovieCatalogueEntry::kBytes + std::uint64_t{line.file_name_length} + 1 +
             line.title_length + 1;
  return bytes;
}

// Copies `length` bytes of text to `cursor` with a terminating zero; the
// cursor moves past it.
std::uint32_t place_catalogue_text(std::uint32_t& cursor, std::uint32_t text, std::uint32_t length) {
  const std::uint32_t placed = cursor;
  for (std::uint32_t i = 0; i < length; ++i) wr8(placed + i, rd8(text + i));
  wr8(placed + length, 0);
  // With the cursor at 0x1000 and a length of 5, the zero goes to 0x1005 and the next text starts
  // at 0x1006. The step must match what `catalogue_bytes` counted.
  cursor += length + 1;
  return placed;
}

std::int32_t write_seen_flags(std::uint32_t stream) {
  for (std::int32_t i = 0; i < movie_catalogue_size(); ++i) {
    const std::int32_t seen = movie_catalogue_entry(i).seen().get();
    if (static_cast<std::int32_t>(game_call<GameFn::fputc>(seen, stream)) == kStreamEnd)
      return kSeenFlagsFailed;
  }
  return kSeenFlagsDone;
}

// A saved game is the player's file: flags for another number of movies
// refuse it, and the game goes on with its own.
std::int32_t read_seen_flags(std::uint32_t stream, std::int32_t payload) {
  const std::int32_t count = movie_catalogue_size();
  if (payload != count) return kSeenFlagsFailed;
  // The flags are collected here first, so a stream that ends halfway leaves the catalogue
  // untouched.
  std::vector<std::uint8_t> flags;
  flags.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const auto c = static_cast<std::int32_t>(game_call<GameFn::fgetc>(stream));
    // Compared before narrowing to a byte; afterwards the end mark could not be told from a flag
    // of 0xFF.
    if (c == kStreamEnd) return kSeenFlagsFailed;
    flags.push_back(static_cast<std::uint8_t>(c));
  }
  // During a check the chunk is read and judged in full, but the running game keeps its flags.
  if (saved_game_checking()) return kSeenFlagsDone;
  for (std::int32_t i = 0; i < count; ++i)
    movie_catalogue_entry(i).seen().set(flags[static_cast<std::size_t>(i)]);
  return kSeenFlagsDone;
}

// The entries and their texts in one block, copied from the catalogue's
// text, which the lines point into; false when there is no memory for it.
bool hold_catalogue(const std::vector<CatalogueLine>& lines) {
  kMovieCatalogueCount.set(static_cast<std::int32_t>(lines.size()));
  if (lines.empty()) return true;
  const std::uint64_t bytes = catalogue_bytes(lines);
  // A total beyond 32 bits counts as a failed allocation, because the allocator's size argument
  // could not hold it.
  const std::uint32_t block =
      bytes > UINT32_MAX ? 0
                         : game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(bytes),
                                                        kCatalogueAllocationKind,
                                                        kCatalogueSourceFile,
                                                        kCatalogueAllocationLine);
  if (block == 0) return false;
  // Must be set before the loop, since `movie_catalogue_entry` computes its addresses from it.
  kMovieCatalogueEntries.set(block);
  const std::uint8_t seen = kMoviesOption.get() == kAllMoviesSeen ? 1 : 0;
  // The texts start right behind the last entry: with 3 movies, at block + 48.
  std::uint32_t cursor = block + MovieCatalogueEntry::kBytes * static_cast<std::uint32_t>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const CatalogueLine& line = lines[i];
    const MovieCatalogueEntry entry = movie_catalogue_entry(static_cast<std::int32_t>(i));
    entry.seen().set(seen);
    entry.number().set(line.number);
    entry.file_name().set(place_catalogue_text(cursor, line.file_name, line.file_name_length));
    entry.title().set(place_catalogue_text(cursor, line.title, line.title_length));
  }
  return true;
}

}  // namespace

// The text is released only once its names and titles are copied out of it:
// what the heap hands out after the release may take its memory.
void movie_catalogue_load() {
  // Cleared first, so a missing resource or a failed allocation leaves an empty catalogue.
  kMovieCatalogueCount.set(0);
  kMovieCatalogueEntries.set(0);
  const GuestFrame size(4);
  wr32(size.address(), 0);
  const std::uint32_t text = game_call<GameFn::load_resource>(kMovieCatalogueName, size.address());
  if (text == 0) return;
  const bool held = hold_catalogue(read_catalogue_text(text, rd32(size.address())));
  game_call<GameFn::release_resource>(text);
  if (!held) call_fatal_error(GameFn::movie_catalogue_load, 1, kNoCatalogueMemoryMessage);
}

void movie_catalogue_free() {
  const std::uint32_t block = kMovieCatalogueEntries.get();
  if (block == 0) return;
  game_call<GameFn::mem_free>(block, kCatalogueFreeSourceFile, kCatalogueFreeLine);
  // Makes a second call harmless and the size read as 0, although the count itself is left as it
  // was.
  kMovieCatalogueEntries.set(0);
}

std::int32_t movie_catalogue_serialize(std::uint32_t stream, std::int32_t payload) {
  return payload == 0 ? write_seen_flags(stream) : read_seen_flags(stream, payload);
}

std::uint32_t movie_catalogue_name_bytes() {
  // The floor of 128 also covers an empty catalogue. A longest name of 12 characters still gives
  // 128, one of 130 gives 131 with its terminating zero.
  std::uint32_t bytes = kShortestNameBuffer;
  for (std::int32_t i = 0; i < movie_catalogue_size(); ++i)
    bytes =
        std::max(bytes, game_call<GameFn::strlen>(movie_catalogue_entry(i).file_name().get()) + 1);
  return bytes;
}

std::uint32_t movie_catalogue_name_of(std::int32_t number, std::uint32_t destination) {
  const std::int32_t count = movie_catalogue_size();
  if (count <= 0) {
    wr8(destination, 0);
    return destination;
  }
  // Entry 0 stands unless the search finds the number, so an unknown number yields the first
  // movie's name.
  std::int32_t chosen = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (movie_catalogue_entry(i).number().get() == number) {
      chosen = i;
      break;
    }
  }
  game_call<GameFn::strcpy>(destination, movie_catalogue_entry(chosen).file_name().get());
  return destination;
}

void movie_catalogue_list_seen(std::uint32_t found, std::uint32_t list, std::int32_t max) {
  wr32(found, 0);
  // `found` in guest memory is the running count, and `list` needs room for `max` items. A `max`
  // of 0 or less lists nothing.
  for (std::int32_t i = 0;
       i < movie_catalogue_size() && static_cast<std::int32_t>(rd32(found)) < max; ++i) {
    const MovieCatalogueEntry entry = movie_catalogue_entry(i);
    if (entry.seen().get() == 0) continue;
    const std::uint32_t n = rd32(found);
    const MovieListItem item(list + MovieListItem::kBytes * n);
    // The item gets the address of the title inside the catalogue's block, not a copy, so the list
    // must not be used after `movie_catalogue_free`.
    item.title().set(entry.title().get());
    item.number().set(entry.number().get());
    wr32(found, n + 1);
  }
}

void movie_mark_seen(std::uint32_t file_name) {
  for (std::int32_t i = 0; i < movie_catalogue_size(); ++i) {
    const MovieCatalogueEntry entry = movie_catalogue_entry(i);
    // The comparison ignores case and the first match ends the search; a name that is not in the
    // catalogue changes nothing.
    if (game_call<GameFn::stricmp>(entry.file_name().get(), file_name) == 0) {
      entry.seen().set(1);
      return;
    }
  }
}
