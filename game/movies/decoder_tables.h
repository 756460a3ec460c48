// The tables the frame decoder reads for every frame, built at movie set-up:
// the per-block output address and map index tables, the displacement table
// of the domain blocks and the 128 brightness tables.
#pragma once

#include <cstdint>

// 6000 entries each, in decoding order: the byte offset of a block's top-left
// pixel in its plane buffer (chroma seen 320 to a row), and the block's index
// in the block state map.
inline constexpr std::uint32_t kBlockAddressTable = 0x577180;
inline constexpr std::uint32_t kBlockMapIndexTable = 0x5713C0;
// Word 160 r + c holds the offset 640 r + 2 c of domain block (r, c); 16384
// words, of which set-up writes the first 16000.
inline constexpr std::uint32_t kDisplacementTable = 0x57CF40;
inline constexpr std::uint32_t kDisplacementEntries = 16384;
inline constexpr std::uint32_t kDisplacementWritten = 16000;
// 128 tables of 256 bytes in the brightness segment.
inline constexpr std::uint32_t kBrightnessTableBytes = 256;
inline constexpr std::uint32_t kBrightnessTables = 128;
inline constexpr std::uint32_t kBrightnessSegmentBytes = kBrightnessTables * kBrightnessTableBytes;

// The positions of the 4 x 4 blocks inside a macro-block (game data, 16
// signed bytes each): in pixels for the address table, in block rows and map
// entries for the map index table.
inline constexpr std::uint32_t kSubBlockPixelRows = 0x568A54;
inline constexpr std::uint32_t kSubBlockPixelColumns = 0x568A64;
inline constexpr std::uint32_t kSubBlockMapRows = 0x568A74;
inline constexpr std::uint32_t kSubBlockMapColumns = 0x568A84;

// The table builders' state: the macro-block row, the next entry and the
// half flag (set while the chroma entries are made).
inline constexpr std::uint32_t kTableBuildRow = 0x6117FC;
inline constexpr std::uint32_t kTableBuildEntry = 0x6117FE;
inline constexpr std::uint32_t kTableBuildHalf = 0x611800;

// Entry i of brightness table t: (3 i + 2) / 4 moved by 4 (t - 64) steps and
// clamped to a byte.
constexpr std::uint8_t brightness_of(std::uint32_t table, std::uint32_t pixel) {
  const std::int32_t value =
      static_cast<std::int32_t>((3 * pixel + 2) / 4) + 4 * (static_cast<std::int32_t>(table) - 64);
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

void build_block_tables(std::uint32_t addresses, std::uint32_t indexes);
void add_block_addresses(std::uint32_t pitch, std::uint32_t width, std::uint32_t count,
                         std::uint32_t table, std::uint32_t offset);
void add_block_map_indexes(std::uint32_t pitch, std::uint32_t width, std::uint32_t count,
                           std::uint32_t table, std::uint32_t offset);
void build_displacement_table();
void build_brightness_tables();
