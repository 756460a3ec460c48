/*
 * Checks the tables the movie decoder reads while it draws: where a block lies in its plane and in
 * the state map, where a domain starts, and how a pixel is scaled and shifted. The tests run the
 * guest's builders, or open a movie, then read the results back from guest memory and compare them
 * with plane geometry of 320 bytes a row or with fixed numbers.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/binding/game_function.h"
#include "game/movies/decoder_tables.h"
#include "tests/game/movies/movie_test.h"

namespace {

using DecoderTables = MovieTest;

// The map index that the block at plane offset `address` has.
std::uint32_t map_index_of(std::uint32_t entry, std::uint32_t address) {
  // A row of blocks covers 4 pixel rows of 320 bytes, hence 1280: address 1284 is row 1, x 4 and
  // gives index 81.
  const std::uint32_t row = address / 1280;
  const std::uint32_t x = address % 320;
  if (entry < 4000) return 80 * row + x / 4;
  return 4000 + 80 * row + (x < 160 ? x / 4 : 40 + (x - 160) / 4);
}

TEST_F(DecoderTables, BlockTablesMapEachPlaneBlockOnceInGroupsOfTwoByTwo) {
  game_call<GameFn::build_block_tables>(kBlockAddressTable, kBlockMapIndexTable);
  EXPECT_EQ(rd16(kTableBuildEntry), 6000);
  std::set<std::uint32_t> luma, chroma_u, chroma_v;
  const std::vector<std::uint32_t> expected = movie_block_addresses();
  for (std::uint32_t n = 0; n < 6000; ++n) {
    const std::uint32_t address = rd32(kBlockAddressTable + 4 * n);
    ASSERT_EQ(address, expected[n]) << n;
    ASSERT_EQ(address % 4, 0u) << n;
    ASSERT_EQ(address / 320 % 4, 0u) << n;
    EXPECT_EQ(rd32(kBlockMapIndexTable + 4 * n), map_index_of(n, address)) << n;
    if (n < 4000)
      luma.insert(address);
    else if (n < 5000)
      chroma_u.insert(address);
    else
      chroma_v.insert(address);
  }
  EXPECT_EQ(luma.size(), 4000u);
  EXPECT_LT(*luma.rbegin(), 64000u);
  EXPECT_EQ(chroma_u.size(), 1000u);
  EXPECT_LT(*chroma_u.rbegin() % 320, 160u);
  EXPECT_EQ(chroma_v.size(), 1000u);
  EXPECT_GE(*chroma_v.begin() % 320, 160u);
  EXPECT_LT(*chroma_v.rbegin(), 32000u);
  // Every group but those of the last chroma row: s, s+1, s+80, s+81.
  for (std::uint32_t g = 0; g < 1500; ++g) {
    const std::uint32_t first = 4 * g;
    // A chroma plane is 40 blocks wide and 25 high, so 24 rows pair up into 960 blocks and the
    // last row has none below it.
    if (first >= 4000 && (first - 4000) % 1000 >= 960) continue;
    const std::uint32_t s = rd32(kBlockMapIndexTable + 4 * first);
    for (std::uint32_t k = 1; k < 4; ++k)
      EXPECT_EQ(rd32(kBlockMapIndexTable + 4 * (first + k)), s + (k == 1   ? 1
                                                                  : k == 2 ? 80
                                                                           : 81))
          << "group " << g;
  }
}

TEST_F(DecoderTables, DisplacementTableEndsWithTheLastDomainAndWritesNoFurther) {
  // A mark just behind the 16000 words shows whether the builder runs on.
  wr16(kDisplacementTable + 32000, 0x5A5A);
  game_call<GameFn::build_displacement_table>();
  EXPECT_EQ(rd16(kDisplacementTable), 0);
  // Domain 161 is row 1, column 1 of 160 a row: 640 + 2 = 642.
  EXPECT_EQ(rd16(kDisplacementTable + 2 * 161), 642);
  EXPECT_EQ(rd16(kDisplacementTable + 31998), 63678);
  EXPECT_EQ(rd16(kDisplacementTable + 32000), 0x5A5A);
}

TEST_F(DecoderTables, BrightnessTablesClampTheScaledPixel) {
  const std::uint16_t es = g_cpu.es;
  open_decoding(false);
  const std::uint32_t base =
      DescriptorEntry(current_movie_output().brightness().get()).base().get();
  const auto entry = [base](std::uint32_t table, std::uint32_t pixel) {
    return rd8(base + 256 * table + pixel);
  };
  // Table t holds (3 * pixel + 2) / 4 + 4 * (t - 64), clamped to 0..255; table 64 adds nothing, so
  // 255 gives 767 / 4 = 191.
  EXPECT_EQ(entry(64, 0), 0);
  EXPECT_EQ(entry(64, 1), 1);
  EXPECT_EQ(entry(64, 2), 2);
  EXPECT_EQ(entry(64, 255), 191);
  for (std::uint32_t pixel = 0; pixel < 256; ++pixel) EXPECT_EQ(entry(0, pixel), 0) << pixel;
  // Table 127 adds 252, so pixel 4 gives 3 + 252 = 255 and brighter ones clamp there.
  EXPECT_EQ(entry(127, 0), 252);
  EXPECT_EQ(entry(127, 1), 253);
  EXPECT_EQ(entry(127, 2), 254);
  EXPECT_EQ(entry(127, 3), 254);
  for (std::uint32_t pixel = 4; pixel < 256; ++pixel) EXPECT_EQ(entry(127, pixel), 255) << pixel;
  EXPECT_EQ(g_cpu.es, es);
}

}  // namespace
