/*
 * Assembles the bytes of a solar-system member from plain entries. solar_system_member walks the
 * sectors in order, noting each block's offset and collecting the blocks, then puts them behind
 * the table. solar_offset and set_solar_offset read or replace single entries of the finished
 * bytes, so a caller can find a block or spoil its bounds.
 */
#include "tests/game/planets/solar_system_member.h"

#include "tests/game/support/field_bytes.h"

namespace {

constexpr std::size_t kSolarHeaderBytes = 36;
constexpr std::size_t kSolarRecordBytes = 68;

}  // namespace

Bytes solar_sector_block(const std::vector<SolarSystemEntry>& systems) {
  Bytes block =
      FieldBytes(kSolarHeaderBytes).set(4, 4, static_cast<std::int64_t>(systems.size())).bytes();
  for (const SolarSystemEntry& system : systems) {
    append(block, FieldBytes(kSolarRecordBytes)
                      .set(8, 4, system.seed)
                      .set(12, 4, system.x)
                      .set(16, 4, system.y)
                      .set(20, 4, system.z)
                      .set(36, 2, system.sun_type)
                      .bytes());
  }
  return block;
}

Bytes solar_system_member(const std::map<std::uint32_t, std::vector<SolarSystemEntry>>& sectors) {
  Bytes member, blocks;
  for (std::uint32_t sector = 0; sector <= kSolarSectorCount; ++sector) {
    // Written before the block is appended, so it is the block's start: 2052 for sector 0, 2088
    // for sector 1 if sector 0 is empty. The extra turn at 512 writes the last end.
    put_le(member, kSolarOffsetTableBytes + static_cast<std::uint32_t>(blocks.size()), 4);
    if (sector == kSolarSectorCount) break;
    const auto given = sectors.find(sector);
    append(blocks, solar_sector_block(given != sectors.end() ? given->second
                                                             : std::vector<SolarSystemEntry>{}));
  }
  append(member, blocks);
  return member;
}

std::uint32_t solar_offset(const Bytes& member, std::uint32_t index) {
  std::uint32_t value = 0;
  for (std::uint32_t i = 0; i < 4; ++i) value |= std::uint32_t{member.at(4 * index + i)} << (8 * i);
  return value;
}

void set_solar_offset(Bytes& member, std::uint32_t index, std::uint32_t value) {
  for (std::uint32_t i = 0; i < 4; ++i)
    member.at(4 * index + i) = static_cast<std::uint8_t>(value >> (8 * i));
}
