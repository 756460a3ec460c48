// The picture and model library's cache lists and the records in them. The
// library shares every picture, model and texture table it loads by name:
// each list is singly linked from its head, new entries go in at the head,
// and an entry counts its extra users (0 = one user).
#pragma once

#include <cstdint>

#include "game/pictures/model_records.h"
#include "runtime/machine/guest_record.h"

// The heads of the five lists (guest pointers, 0 = empty).
struct CacheLists {
  // `CacheEntry` records whose item is a `Picture`.
  static constexpr GuestField<std::uint32_t> pictures{0x636998};
  // `TextureTable` records.
  static constexpr GuestField<std::uint32_t> texture_tables{0x63699C};
  // `BlockEntry` records: the raw blocks of model list files.
  static constexpr GuestField<std::uint32_t> blocks{0x6369A0};
  // `CacheEntry` records whose item is a `Model`.
  static constexpr GuestField<std::uint32_t> models{0x6369A8};
  // `SpareEntry` records: a list that nothing fills.
  static constexpr GuestField<std::uint32_t> spare{0x6369F4};
};

// Texts of the library's names (cache names, paths) fit this many bytes
// with their NUL; longer ones are cut.
inline constexpr std::uint32_t kLibraryNameBytes = 80;

// `CacheEntry`: one cached picture or model under its name.
class CacheEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 92;
  using GuestRecord::GuestRecord;

  // The name, NUL-terminated within kLibraryNameBytes.
  constexpr std::uint32_t name() const { return address(); }
  constexpr GuestField<std::int32_t> extra_users() const { return field<std::int32_t>(80); }
  // The `Picture` or `Model`.
  constexpr GuestField<std::uint32_t> item() const { return field<std::uint32_t>(84); }
  constexpr GuestField<std::uint32_t> next() const { return field<std::uint32_t>(88); }
};

// `Picture`: a decoded 8-bit picture, one colour index a byte, rows top down.
// The first three words are 0.
class Picture : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 28;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> width() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> height() const { return field<std::int32_t>(16); }
  constexpr GuestField<std::uint32_t> pixels() const { return field<std::uint32_t>(20); }
  // A second block, freed with the picture when not 0.
  constexpr GuestField<std::uint32_t> second_buffer() const { return field<std::uint32_t>(24); }
};

// `TextureTable`: one loaded texture table under its name.
class TextureTable : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 96;
  using GuestRecord::GuestRecord;

  // The name, NUL-terminated within kLibraryNameBytes.
  constexpr std::uint32_t name() const { return address(); }
  constexpr GuestField<std::int32_t> extra_users() const { return field<std::int32_t>(80); }
  constexpr GuestField<std::int32_t> count() const { return field<std::int32_t>(84); }
  // The array of `count` `TextureEntry` records.
  constexpr GuestField<std::uint32_t> entries() const { return field<std::uint32_t>(88); }
  constexpr GuestField<std::uint32_t> next() const { return field<std::uint32_t>(92); }
};

// `BlockEntry`: a raw block that the library frees at shutdown.
class BlockEntry : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> block() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> next() const { return field<std::uint32_t>(4); }
};

// An entry of the spare list: only its link is known.
class SpareEntry : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> next() const { return field<std::uint32_t>(84); }
};
