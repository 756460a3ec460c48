// The solar systems of the world: a resource lists, for each of the world's
// 8 x 8 x 8 sectors of 20 units, the systems that lie in it; a system becomes
// a list of drawable bodies (the sun's picture, and a turned globe for every
// planet and moon that the body generator gives it, each placed on its orbit
// at a random angle).
#pragma once

#include <cstdint>

#include "game/records/world_records.h"
#include "runtime/machine/guest_record.h"

inline constexpr std::int32_t kWorldUnits = 160;
inline constexpr std::int32_t kSectorUnits = 20;
inline constexpr std::uint32_t kSectorsPerSide = 8;

// The resource: an offset table (a 32-bit offset of each sector's block, the
// next entry giving its end), then the blocks: a header whose 32-bit word at
// +4 counts the system records that follow it.
inline constexpr std::uint32_t kSectorHeaderBytes = 36;
inline constexpr std::uint32_t kSectorCountOffset = 4;

// A system of the resource: a world `SystemEntry` whose key is its x, y and
// z, whose class's tens digit selects the sun's picture and size, and whose
// name and designated-planet texts are cleared before its bodies are made.
class SolarSystemRecord : public SystemEntry {
 public:
  using SystemEntry::SystemEntry;

  GuestField<std::int32_t> x() const { return key_part(0); }
  GuestField<std::int32_t> y() const { return key_part(1); }
  GuestField<std::int32_t> z() const { return key_part(2); }
};

// One drawable body: its place relative to the sun (z is always 0), its size
// and its picture (100 x 100 for the sun, 120 x 120 for planets and moons).
class SystemBody : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  static constexpr std::uint32_t kBytes = 20;

  GuestField<std::int32_t> x() const { return field<std::int32_t>(0); }
  GuestField<std::int32_t> y() const { return field<std::int32_t>(4); }
  GuestField<std::int32_t> z() const { return field<std::int32_t>(8); }
  GuestField<std::int32_t> size() const { return field<std::int32_t>(12); }
  GuestField<std::uint32_t> picture() const { return field<std::uint32_t>(16); }
};

inline constexpr std::int16_t kSunPictureSide = 100;

// Game functions (arguments and results as the guest sees them).
// The body list of the system at exactly (x, y, z), or 0 when there is none.
std::uint32_t load_solar_system(std::int32_t x, std::int32_t y, std::int32_t z);
// The system's bodies as a list (node data: a SystemBody): for each planet,
// last first, its moons (last first) and then the planet; the sun last.
std::uint32_t build_system_bodies(std::uint32_t system);
// Frees every body, its picture and the list.
void free_system_bodies(std::uint32_t list);
