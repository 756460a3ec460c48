// The solar-system resource for tests and fuzz seeds: the offset table of
// the 512 sectors (513 entries, the last giving the end of sector 511's
// block), then each sector's block: a 36-byte header counting its systems
// and a 68-byte record for each.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tests/support/bytes.h"

struct SolarSystemEntry {
  std::int32_t x, y, z;
  std::int16_t sun_type = 0;
  std::uint32_t seed = 0;
};

inline constexpr std::uint32_t kSolarSectorCount = 512;
inline constexpr std::uint32_t kSolarOffsetTableBytes = 4 * (kSolarSectorCount + 1);

// One sector's block with its count and records.
Bytes solar_sector_block(const std::vector<SolarSystemEntry>& systems);
// The whole member: the given sectors' systems, no system in the others.
Bytes solar_system_member(const std::map<std::uint32_t, std::vector<SolarSystemEntry>>& sectors);

// The offset table's entry `index` of a member, and a new value for it.
std::uint32_t solar_offset(const Bytes& member, std::uint32_t index);
void set_solar_offset(Bytes& member, std::uint32_t index, std::uint32_t value);
