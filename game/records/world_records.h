// The records of the world of game mode 4, a cube of 8 x 8 x 8 cells: a
// `WorldEntry` per cell with its systems (`SystemEntry`), further objects
// (`CellObject`) and feature records (`CellFeature` for a cell,
// `SystemFeature` for one system), as the world entry tables link them; and
// the planets and moons that the body generator hangs on a system.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"
#include "runtime/machine/guest_record.h"
#include "runtime/machine/machine_arithmetic.h"

// Where the world module keeps its shared state.
inline constexpr std::uint32_t kWorldTablesPointer = 0x610694;
// The 3000-byte block that the world's dialog texts are assembled in.
inline constexpr std::uint32_t kWorldTextBufferPointer = 0x610698;
inline constexpr std::uint32_t kWorldTextBufferBytes = 3000;
// An array of 16-bit flag words, one per place number.
inline constexpr std::uint32_t kPlaceFlagsPointer = 0x610758;
// An array of 16-bit signed words: entry n is the first place of top entry
// n, entry n + 1 ends its places.
inline constexpr std::uint32_t kFirstPlacePointer = 0x61075C;

inline constexpr std::uint32_t kWorldCells = 512;

// Place flag bits that the world's texts and bodies read. The sensors set
// the first three; a sighted place is left out of the scheduled encounters.
inline constexpr std::uint16_t kPlaceSighted = 0x01;
inline constexpr std::uint16_t kPlaceScanned = 0x04;
inline constexpr std::uint16_t kPlaceSurveyed = 0x08;
inline constexpr std::uint16_t kPlaceNamed = 0x10;
// Bit (index + 5) marks the planet with that index.
inline constexpr std::uint32_t kPlanetMarkFirstBit = 5;

// The guest address of the flag word of place `place`, and the word.
inline std::uint32_t place_flags_address(std::int32_t place) {
  return rd32(kPlaceFlagsPointer) + 2 * static_cast<std::uint32_t>(place);
}
inline std::uint16_t place_flags(std::int16_t place) { return rd16(place_flags_address(place)); }

// What every record whose text the world's dialogs build has: the seed of its
// texts and bodies, the `WrappedLines` of its built text (0 = none) and its
// name.
class WorldTextRecord : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  GuestField<std::uint32_t> seed() const { return field<std::uint32_t>(8); }
  GuestField<std::uint32_t> lines() const { return field<std::uint32_t>(24); }
  GuestField<std::uint32_t> name() const { return field<std::uint32_t>(28); }
};

class WorldEntry : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  static constexpr std::uint32_t kBytes = 36;

  GuestField<std::int32_t> cell_index() const { return field<std::int32_t>(0); }
  GuestField<std::int32_t> system_count() const { return field<std::int32_t>(4); }
  GuestField<std::int32_t> object_count() const { return field<std::int32_t>(8); }
  GuestField<std::int32_t> has_feature() const { return field<std::int32_t>(12); }
  // 0 to 4 name one of the five regions of the world.
  GuestField<std::int32_t> region() const { return field<std::int32_t>(16); }
  GuestField<std::uint32_t> systems() const { return field<std::uint32_t>(20); }
  GuestField<std::uint32_t> objects() const { return field<std::uint32_t>(24); }
  GuestField<std::uint32_t> feature() const { return field<std::uint32_t>(28); }
  GuestField<std::uint32_t> name() const { return field<std::uint32_t>(32); }
};

// Flags of a system (+32).
inline constexpr std::uint8_t kSystemFewBodies = 0x01;
inline constexpr std::uint8_t kSystemFewerPlanets = 0x02;
inline constexpr std::uint8_t kSystemHasFeature = 0x04;
inline constexpr std::uint8_t kSystemFeatureSpecial = 0x08;
inline constexpr std::uint8_t kSystemHasMarkedPlanet = 0x10;

class SystemEntry : public WorldTextRecord {
 public:
  using WorldTextRecord::WorldTextRecord;
  static constexpr std::uint32_t kBytes = 68;

  GuestField<std::int16_t> index() const { return field<std::int16_t>(0); }
  GuestField<std::int16_t> place() const { return field<std::int16_t>(4); }
  GuestField<std::uint8_t> type() const { return field<std::uint8_t>(6); }
  // The entry's key, (+12) x 1000000 + (+16) x 1000 + (+20).
  GuestField<std::int32_t> key_part(std::uint32_t index) const {
    return field<std::int32_t>(12 + 4 * index);
  }
  GuestField<std::uint8_t> flags() const { return field<std::uint8_t>(32); }
  GuestField<std::uint8_t> feature_value() const { return field<std::uint8_t>(34); }
  GuestField<std::uint8_t> feature_type() const { return field<std::uint8_t>(35); }
  // Tens: one of seven class letters; units: a digit.
  GuestField<std::int16_t> class_code() const { return field<std::int16_t>(36); }
  GuestField<std::int16_t> tenths() const { return field<std::int16_t>(38); }
  GuestField<std::int16_t> spacing_base() const { return field<std::int16_t>(40); }
  GuestField<std::int32_t> planet_count() const { return field<std::int32_t>(44); }
  GuestField<std::uint32_t> display_name() const { return field<std::uint32_t>(48); }
  // A digit naming a planet, one character skipped, then its proper name.
  GuestField<std::uint32_t> designated_planet() const { return field<std::uint32_t>(52); }
  // A selector ('m', or a digit naming a planet), one character skipped,
  // then a text that replaces the standard one of a dialog.
  GuestField<std::uint32_t> override_text() const { return field<std::uint32_t>(56); }
  GuestField<std::uint32_t> planets() const { return field<std::uint32_t>(60); }
  GuestField<std::uint32_t> feature() const { return field<std::uint32_t>(64); }
};

class CellObject : public WorldTextRecord {
 public:
  using WorldTextRecord::WorldTextRecord;
  static constexpr std::uint32_t kBytes = 40;
  // The type letters that the game's tables of object types hold a row or
  // an entry for.
  static constexpr std::uint8_t kFirstType = 0x40;
  static constexpr std::uint8_t kLastType = 0x46;
  bool has_known_type() const { return kind().get() >= kFirstType && kind().get() <= kLastType; }

  GuestField<std::int16_t> place() const { return field<std::int16_t>(4); }
  GuestField<std::uint8_t> kind() const { return field<std::uint8_t>(6); }
  // Its position, x, y and z.
  GuestField<std::int32_t> position(std::uint32_t axis) const {
    return field<std::int32_t>(12 + 4 * axis);
  }
  // Also the radius of its sensing range and of its encounter.
  GuestField<std::int16_t> quantity() const { return field<std::int16_t>(32); }
  // A second name, or the value of the object type table after loading.
  GuestField<std::uint32_t> second_name() const { return field<std::uint32_t>(36); }
};

class CellFeature : public WorldTextRecord {
 public:
  using WorldTextRecord::WorldTextRecord;
  static constexpr std::uint32_t kBytes = 36;

  GuestField<std::uint8_t> type() const { return field<std::uint8_t>(6); }
  GuestField<std::int32_t> cell() const { return field<std::int32_t>(32); }
};

inline constexpr std::uint8_t kSpecialFeatureType = 0x83;

class SystemFeature : public WorldTextRecord {
 public:
  using WorldTextRecord::WorldTextRecord;
  static constexpr std::uint32_t kBytes = 36;

  GuestField<std::int16_t> place() const { return field<std::int16_t>(4); }
  GuestField<std::uint8_t> type() const { return field<std::uint8_t>(6); }
  GuestField<std::int16_t> cell() const { return field<std::int16_t>(32); }
  GuestField<std::int8_t> system_index() const { return field<std::int8_t>(34); }
  GuestField<std::uint8_t> value() const { return field<std::uint8_t>(35); }
};

// A light time from a system's centre.
class BodyDistance : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  static constexpr std::uint32_t kBytes = 12;

  GuestField<std::int32_t> seconds() const { return field<std::int32_t>(0); }
  GuestField<std::int32_t> minutes() const { return field<std::int32_t>(4); }
  GuestField<std::int32_t> hours() const { return field<std::int32_t>(8); }
  // h x 3600 + m x 60 + s, in 32-bit arithmetic that wraps.
  std::int32_t total_seconds() const {
    return wrapping_add(
        wrapping_add(wrapping_mul(hours().get(), 3600), wrapping_mul(minutes().get(), 60)),
        seconds().get());
  }
};

// Body flags (+32 of planets and moons).
inline constexpr std::uint8_t kBodyPicked = 0x01;
inline constexpr std::uint8_t kBodyRolled = 0x02;
inline constexpr std::uint8_t kBodyMarked = 0x10;

// What planets and moons share.
class GeneratedBody : public WorldTextRecord {
 public:
  using WorldTextRecord::WorldTextRecord;

  BodyDistance distance() const { return record<BodyDistance>(12); }
  GuestField<std::uint8_t> flags() const { return field<std::uint8_t>(32); }
};

// A planet's +4: the system's place marks it.
inline constexpr std::uint8_t kPlanetMarkedByPlace = 0x02;

class PlanetRecord : public GeneratedBody {
 public:
  using GeneratedBody::GeneratedBody;
  static constexpr std::uint32_t kBytes = 52;
  static constexpr std::uint32_t kKindOffset = 36;

  GuestField<std::int32_t> index() const { return field<std::int32_t>(0); }
  GuestField<std::uint8_t> place_mark() const { return field<std::uint8_t>(4); }
  GuestField<std::int16_t> number() const { return field<std::int16_t>(34); }
  GuestField<std::int8_t> kind() const { return field<std::int8_t>(kKindOffset); }
  GuestField<std::int32_t> moon_count() const { return field<std::int32_t>(40); }
  GuestField<std::uint32_t> second_name() const { return field<std::uint32_t>(44); }
  GuestField<std::uint32_t> moons() const { return field<std::uint32_t>(48); }
};

class MoonRecord : public GeneratedBody {
 public:
  using GeneratedBody::GeneratedBody;
  static constexpr std::uint32_t kBytes = 40;
  static constexpr std::uint32_t kKindOffset = 34;

  GuestField<std::int8_t> kind() const { return field<std::int8_t>(kKindOffset); }
  GuestField<std::uint32_t> second_name() const { return field<std::uint32_t>(36); }
};

// The text proper of a designated-planet or override text: the text from its
// third character on (empty when the text ends before).
inline std::uint32_t text_after_selector(std::uint32_t text) {
  if (rd8(text) == 0) return text;
  return rd8(text + 1) == 0 ? text + 1 : text + 2;
}

// The n-th record of an array of `Record`s.
template <typename Record>
Record nth_record(std::uint32_t array, std::int32_t n) {
  return Record(array + Record::kBytes * static_cast<std::uint32_t>(n));
}
