/*
 * Checks the inverse colour map, which gives a palette index for each 15-bit colour word, and the
 * upload of colours to the VGA DAC. The output has to be open first, since the map and the queue
 * used to fill it lie in its buffers. A test writes fixed and loaded colours as triples, and build
 * passes them to init_colour_words and then to build_inverse_colour_map. From these seeds the
 * indices spread to neighbouring cells, and at reads back which seed won a cell.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "game/movies/colour_map.h"
#include "runtime/machine/vga_dac_ports.h"
#include "tests/game/movies/movie_test.h"

namespace {

constexpr std::uint32_t kFixed = 0x00720000;
constexpr std::uint32_t kLoaded = 0x00720400;

struct Colour {
  std::uint8_t t, m, l;  // 5-bit fields of the colour word
};

// t takes bits 10 to 14, m bits 5 to 9 and l bits 0 to 4: {12, 7, 30} is 12288 + 224 + 30 = 12542.
std::uint32_t word_of(Colour c) { return std::uint32_t{c.t} << 10 | std::uint32_t{c.m} << 5 | c.l; }

// A triple whose colour word has these fields.
void poke_colour(std::uint32_t at, Colour c) {
  // The bytes lie in the order m, t, l, each doubled to fill six bits: 31 is stored as 62.
  wr8(at, static_cast<std::uint8_t>(c.m << 1));
  wr8(at + 1, static_cast<std::uint8_t>(c.t << 1));
  wr8(at + 2, static_cast<std::uint8_t>(c.l << 1));
}

class ColourMap : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    poke_header(true, 0);
    ASSERT_EQ(open_output(), 0);
    map_ = DescriptorEntry(current_movie_output().colour_map().get()).base().get();
  }

  // Fixed colours from index 10 on, then a loaded range from index 100 on.
  void build(const std::vector<Colour>& fixed, const std::vector<Colour>& loaded) {
    for (std::size_t i = 0; i < fixed.size(); ++i) poke_colour(kFixed + 3 * i, fixed[i]);
    for (std::size_t i = 0; i < loaded.size(); ++i) poke_colour(kLoaded + 3 * i, loaded[i]);
    game_call<GameFn::init_colour_words>(kFixed, static_cast<std::uint32_t>(fixed.size()),
                                         static_cast<std::uint32_t>(loaded.size()), 10u);
    EXPECT_EQ(game_call<GameFn::build_inverse_colour_map>(kLoaded, 100u), 0u);
  }

  std::uint8_t at(Colour c) const { return rd8(map_ + word_of(c)); }

  std::uint32_t map_ = 0;
};

TEST_F(ColourMap, ASingleSeedFillsTheWholeMap) {
  build({{12, 7, 30}}, {});
  for (std::uint32_t word = 0; word < kColourMapBytes; ++word)
    ASSERT_EQ(rd8(map_ + word), 10) << word;
  // The table holds two bytes for each palette index, so index 10 is at offset 20.
  EXPECT_EQ(rd16(kColourWordTable + 20), word_of({12, 7, 30}));
}

TEST_F(ColourMap, ACornerSeedReachesInsideThroughItsCornerNeighbour) {
  build({{0, 0, 0}}, {{31, 31, 31}});
  EXPECT_EQ(at({1, 1, 1}), 10);
  EXPECT_EQ(at({0, 0, 0}), 10);
  EXPECT_EQ(at({30, 30, 30}), 100);
  EXPECT_EQ(at({31, 31, 31}), 100);
  // Between the two, the cell nearer each seed is its.
  EXPECT_EQ(at({5, 5, 5}), 10);
  EXPECT_EQ(at({26, 26, 26}), 100);
}

TEST_F(ColourMap, OfTwoSeedsWithOneWordTheLaterKeepsTheCellAndTheEarlierItsNeighbours) {
  // Both seeds have the same word. The second overwrites the cell with 11, but the first has
  // already claimed the neighbours for 10.
  build({{15, 15, 15}, {15, 15, 15}}, {});
  EXPECT_EQ(at({15, 15, 15}), 11);
  EXPECT_EQ(at({15, 14, 15}), 10);
  EXPECT_EQ(at({16, 15, 15}), 10);
  EXPECT_EQ(at({15, 15, 16}), 10);
}

TEST_F(ColourMap, ASeedOnAFaceTakesTheValueOfTheCellInsideIt) {
  // The face cell takes over 100 from the cell inside it, so index 10 loses even its own cell and
  // has nowhere to spread from.
  build({{0, 10, 10}}, {{1, 10, 10}});
  EXPECT_EQ(at({1, 10, 10}), 100);
  EXPECT_EQ(at({0, 10, 10}), 100);
  EXPECT_EQ(at({1, 10, 20}), 100);
}

TEST_F(ColourMap, TheLoadedRangeSeedsItsWordsAndTheQueueFillsTheLumaPlane) {
  // The build uses the luma plane as its queue of two-byte colour words, so earlier contents of
  // the plane do not survive it.
  const std::uint32_t plane =
      DescriptorEntry(current_movie_output().luma_output().get()).base().get();
  build({{3, 3, 3}}, {{20, 20, 20}, {25, 5, 9}});
  EXPECT_EQ(rd16(kColourWordTable + 200), word_of({20, 20, 20}));
  EXPECT_EQ(rd16(kColourWordTable + 202), word_of({25, 5, 9}));
  EXPECT_EQ(at({20, 20, 20}), 100);
  EXPECT_EQ(at({25, 5, 9}), 101);
  // The first queued cell: the first face neighbour of the first seed.
  EXPECT_EQ(rd16(plane), word_of({3, 2, 3}));
  EXPECT_EQ(rd32(colour_layout::kQueue), plane);
}

TEST_F(ColourMap, DacUploadSetsExactlyTheEntriesOfItsRange) {
  std::vector<std::uint8_t> triples;
  for (std::uint32_t i = 0; i < 3 * 64; ++i) triples.push_back(static_cast<std::uint8_t>(i % 64));
  poke_bytes(kLoaded, triples);
  const auto entry = [](std::uint8_t index) {
    // One select is enough for three reads, as the DAC steps through red, green and blue by
    // itself.
    dac_select_read_entry(index);
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 3; ++i) rgb.push_back(dac_read_component());
    return rgb;
  };
  const auto before_190 = entry(190);
  const auto before_255 = entry(255);
  // 64 entries from 191 on end at 254, so 190 and 255 are the neighbours that must keep their
  // colours.
  game_call<GameFn::dac_upload>(kLoaded, 191u, 64u);
  for (std::uint32_t i = 0; i < 64; ++i)
    EXPECT_EQ(entry(static_cast<std::uint8_t>(191 + i)),
              (std::vector<std::uint8_t>{triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]}));
  EXPECT_EQ(entry(190), before_190);
  EXPECT_EQ(entry(255), before_255);
}

}  // namespace
