/*
 * Checks how a palette code decides where a view's 128 colours come from: a palette in the game's
 * data below 8000, the two colours of the planet class at 8000, and random numbers above it. Each
 * of these tests pokes the data that its codes use, builds, and compares the colours in the view
 * record. Calls of rand are recorded throughout, so the tests can also tell how many numbers a
 * build consumed. The last test writes single entries directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"

namespace {

constexpr std::int32_t kPaletteTestSeed = 0x1234;
constexpr std::uint32_t kDataPalettes = 0x00300000;

struct Rgb {
  std::uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The
// conversion to int prints levels as numbers instead of characters.
void PrintTo(const Rgb& colour, std::ostream* out) {
  *out << '(' << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue} << ')';
}

Rgb colour_of_view(std::uint32_t index) {
  const std::uint32_t rgb =
      PlanetView(PlanetTest::kTestView).colour(static_cast<std::int32_t>(index));
  return {rd8(rgb), rd8(rgb + 1), rd8(rgb + 2)};
}

class PlanetPalette : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    view().seed().set(kPaletteTestSeed);
    count_draws();
  }

  static void build(std::int32_t code) { game_call<GameFn::planet_build_palette>(kTestView, code); }
};

TEST_F(PlanetPalette, CodesBelowTheClassColoursCopyAPaletteOfTheDataWithoutADraw) {
  // The low word of a code counts, sign-extended: 0x10003 is slot 3, while -1 and -20 are slots in
  // front of the table.
  const std::int32_t codes[] = {0, 7999, -1, -20, 0x10003};
  for (const std::int32_t code : codes) {
    const auto slot = static_cast<std::uint32_t>(static_cast<std::int16_t>(code));
    std::vector<std::uint8_t> palette(3 * kPlanetColourCount);
    for (std::size_t i = 0; i < palette.size(); ++i)
      palette[i] = static_cast<std::uint8_t>(i * 7 + slot);
    // The low byte of the slot keeps the addresses apart and positive: 7999 gives 0x3F and -1
    // gives 0xFF. The spacing of 0x200 bytes has room for the 384 of a palette.
    const std::uint32_t address = kDataPalettes + 0x200 * (slot & 0xFF);
    poke_bytes(address, palette);
    // For a negative slot the unsigned sum wraps, so slot -1 lands on the word just before the
    // table.
    wr32(kPlanetPaletteTable + 4 * slot, address);
    // A different seed beforehand, so that the check below passes because the build seeded the
    // generator from the view, even though it drew nothing.
    crt_srand(99);

    build(code);

    EXPECT_EQ(colours(), palette) << code;
    EXPECT_EQ(draws(), 0u) << code;
    const std::int32_t next = crt_rand();
    crt_srand(kPaletteTestSeed);
    EXPECT_EQ(next, crt_rand()) << "seeded from the view";
  }
}

TEST_F(PlanetPalette, TheClassColoursMakeARampInHueSaturationAndValue) {
  struct Case {
    ClassColour first, second;
    std::uint32_t colour;
    Rgb expected;
  };
  // Index 0 is one end of the ramp and 127 the other. From hue 200 to hue 40 the ramp really ends
  // at 40 + 240 = 280, so colour 64 is close to 240, which is red, and colour 127 is 280 - 240 =
  // 40, yellow.
  const Case cases[] = {
      // Red all round the circle, green-blue half way.
      {{0, 255, 255}, {240, 255, 255}, 0, {255, 0, 0}},
      {{0, 255, 255}, {240, 255, 255}, 64, {0, 255, 255}},
      {{0, 255, 255}, {240, 255, 255}, 127, {255, 0, 0}},
      // A hue above 240 is held at 240; a second hue below the first runs on
      // past 240.
      {{300, 255, 255}, {120, 255, 255}, 0, {255, 0, 0}},
      {{300, 255, 255}, {120, 255, 255}, 127, {0, 255, 255}},
      {{200, 255, 255}, {40, 255, 255}, 0, {255, 0, 255}},
      {{200, 255, 255}, {40, 255, 255}, 64, {255, 0, 0}},
      {{200, 255, 255}, {40, 255, 255}, 127, {255, 255, 0}},
      // The ramp runs from dark to light, the light end at least 20.
      {{0, 255, 200}, {0, 255, 100}, 0, {100, 0, 0}},
      {{0, 255, 200}, {0, 255, 100}, 127, {200, 0, 0}},
      {{0, 255, 10}, {0, 255, 5}, 0, {5, 0, 0}},
      {{0, 255, 10}, {0, 255, 5}, 127, {20, 0, 0}},
      // No saturation is grey, half saturation half way to it.
      {{100, 0, 77}, {100, 0, 77}, 50, {77, 77, 77}},
      {{0, 128, 128}, {0, 128, 128}, 9, {128, 63, 63}},
      // The six sectors of the hue circle.
      {{20, 255, 255}, {20, 255, 255}, 3, {255, 127, 0}},
      {{60, 255, 255}, {60, 255, 255}, 3, {128, 255, 0}},
      {{100, 255, 255}, {100, 255, 255}, 3, {0, 255, 127}},
      {{140, 255, 255}, {140, 255, 255}, 3, {0, 128, 255}},
      {{180, 255, 255}, {180, 255, 255}, 3, {127, 0, 255}},
      {{220, 255, 255}, {220, 255, 255}, 3, {255, 0, 128}},
      {{240, 255, 255}, {240, 255, 255}, 3, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    // The class is selected by the seed, so this must be the seed that SetUp gave the view. Each
    // case overwrites the entry of the one before.
    poke_class(kPaletteTestSeed, 8000, 'x', c.first, c.second);
    build(8000);
    EXPECT_EQ(colour_of_view(c.colour), c.expected)
        << "hues " << c.first.hue << " to " << c.second.hue << ", colour " << c.colour;
  }
  EXPECT_EQ(draws(), 0u);
}

TEST_F(PlanetPalette, CodesAboveTheClassColoursDrawExactlySixNumbersForTheTwoColours) {
  // The build seeds from the view too, so the same seed here yields in advance the six numbers it
  // will draw, in the order hue, saturation, value for the first colour and then the second.
  crt_srand(static_cast<std::uint32_t>(kPaletteTestSeed));
  std::uint8_t drawn[6];
  for (std::uint8_t& level : drawn) level = static_cast<std::uint8_t>(crt_rand());
  // The same ramp made from the drawn numbers as class colours.
  poke_class(kPaletteTestSeed, 8000, 'x', {drawn[0], drawn[1], drawn[2]},
             {drawn[3], drawn[4], drawn[5]});
  build(8000);
  const std::vector<std::uint8_t> from_class = colours();

  for (const std::int32_t code : {8001, 32767}) {
    // Recorded calls add up, so without this the second code would show 12 draws.
    recorder_.clear();
    build(code);
    EXPECT_EQ(draws(), 6u) << code;
    EXPECT_EQ(colours(), from_class) << code;
  }
}

TEST_F(PlanetPalette, AnEntryStoresTheLowBytesAtASignExtendedIndex) {
  game_call<GameFn::planet_set_palette_entry>(kTestView, 0x10002, 0x1FF, 0x280, 0x7F);
  EXPECT_EQ(colour_of_view(2), (Rgb{0xFF, 0x80, 0x7F}));
  // 0xFFFF is index -1, so the three bytes land directly before colour 0.
  game_call<GameFn::planet_set_palette_entry>(kTestView, 0xFFFF, 1, 2, 3);
  EXPECT_EQ(peek_bytes(view().colour(0) - 3, 3), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
