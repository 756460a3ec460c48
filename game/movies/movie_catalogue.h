// The movie catalogue: every movie of the game with its number, file name,
// title and seen flag, read once at start from a text resource and held in
// one block (the entries, then their names and titles). Its seen flags go
// into saved games.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// `MovieCatalogueEntry` (16 bytes).
class MovieCatalogueEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> number() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::uint32_t> file_name() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> title() const { return field<std::uint32_t>(8); }
  // 0 = not seen.
  constexpr GuestField<std::uint8_t> seen() const { return field<std::uint8_t>(12); }
};

// `MovieListItem` (8 bytes), as `movie_catalogue_list_seen` fills them.
class MovieListItem : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> title() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::int32_t> number() const { return field<std::int32_t>(4); }
};

inline constexpr GuestField<std::int32_t> kMovieCatalogueCount{0x58A62C};
// 0 = no catalogue held.
inline constexpr GuestField<std::uint32_t> kMovieCatalogueEntries{0x58A630};
// The name of the catalogue's text resource.
inline constexpr std::uint32_t kMovieCatalogueName = 0x4F0F84;

// The entries held: none before the load and after the free.
inline std::int32_t movie_catalogue_size() {
  return kMovieCatalogueEntries.get() == 0 ? 0 : kMovieCatalogueCount.get();
}

inline MovieCatalogueEntry movie_catalogue_entry(std::int32_t index) {
  return MovieCatalogueEntry(kMovieCatalogueEntries.get() +
                             MovieCatalogueEntry::kBytes * static_cast<std::uint32_t>(index));
}

// The size of a buffer that `movie_catalogue_name_of` may copy any file name
// of the catalogue into: at least 128 bytes.
std::uint32_t movie_catalogue_name_bytes();

// Game functions (arguments and results as the guest sees them).

void movie_catalogue_load();
void movie_catalogue_free();
// `payload` 0 writes the seen flags, else reads that many; 0, or -1 when the
// stream fails or ends inside the chunk, or when the chunk holds another
// number of flags than the catalogue has movies (the flags then unchanged).
std::int32_t movie_catalogue_serialize(std::uint32_t stream, std::int32_t payload);
// Copies the file name of the first movie of that number (else of the first
// movie; an empty name when there is none) to `destination`; returns it.
std::uint32_t movie_catalogue_name_of(std::int32_t number, std::uint32_t destination);
void movie_catalogue_list_seen(std::uint32_t found, std::uint32_t list, std::int32_t max);
void movie_mark_seen(std::uint32_t file_name);
