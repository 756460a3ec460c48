/*
 * Checks that planet colours are replaced by the nearest entries of the game palette, once on a
 * view's own surface and twice on a picture that brings a separate colour table. The fixture fills
 * the palette first, so each expected index follows from its distance to a few known entries. The
 * surface test must allocate the picture and set the view's colours before it remaps. The picture
 * tests need just poked bytes at two fixed guest addresses.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/palette.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_test.h"

namespace {

constexpr std::uint32_t kRemapPicture = 0x00300000;
constexpr std::uint32_t kRemapColours = 0x00310000;

struct RemapRgb {
  std::uint8_t red, green, blue;
};

void poke_game_colour(std::uint32_t index, RemapRgb colour) {
  poke_bytes(kGamePalette + 3 * index, {colour.red, colour.green, colour.blue});
}

// A game palette far from every colour used below, but for a few entries
// near them: entries 5 and 9 at distance 2 from grey 10, entries 20 and 30
// equal to (40, 0, 0), entry 60 at (0, 40, 0) and entry 61 at (0, 0, 40).
class PaletteRemap : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    // The filler starts at entry 0, so planet colour (63, 63, 63) matches many entries and must
    // become 0, the lowest of them.
    for (std::uint32_t i = 0; i < kPaletteEntries; ++i) poke_game_colour(i, {63, 63, 63});
    poke_game_colour(5, {12, 10, 10});
    poke_game_colour(9, {10, 8, 10});
    poke_game_colour(20, {40, 0, 0});
    poke_game_colour(30, {40, 0, 0});
    poke_game_colour(60, {0, 40, 0});
    poke_game_colour(61, {0, 0, 40});
  }
};

TEST_F(PaletteRemap, TheSurfaceTakesTheNearestGameColourLowestIndexFirst) {
  game_call<GameFn::planet_alloc_picture>(kTestView);
  const RemapRgb planet_colours[] = {
      {10, 10, 10}, {40, 0, 0}, {39, 1, 0}, {0, 38, 2}, {63, 63, 63}};
  // Grey 10 differs by 2 in one channel from both entry 5 and entry 9, so the tie goes to 5. (40,
  // 0, 0) equals entries 20 and 30 and takes 20.
  const std::uint8_t nearest[] = {5, 20, 20, 60, 0};
  for (std::int16_t i = 0; i < 128; ++i) {
    const RemapRgb colour = planet_colours[i % 5];
    game_call<GameFn::planet_set_palette_entry>(kTestView, i, colour.red, colour.green,
                                                colour.blue);
  }
  const std::uint32_t pixels = view().picture().get() + kPlanetPictureHeaderBytes;
  for (std::uint32_t i = 0; i < kPlanetSurfacePixelCount; ++i)
    wr8(pixels + i, static_cast<std::uint8_t>(i % 128));
  // A marker in the first byte past the surface, which shows a remap that runs one pixel too far.
  wr8(pixels + kPlanetSurfacePixelCount, 0xEE);

  game_call<GameFn::planet_remap_surface>(kTestView);

  const std::vector<std::uint8_t> remapped = surface();
  for (std::uint32_t i = 0; i < kPlanetSurfacePixelCount; ++i) {
    // Pixel 130 held colour 130 % 128 = 2, which was set to (39, 1, 0), so it must now be 20.
    ASSERT_EQ(remapped[i], nearest[(i % 128) % 5]) << "pixel " << i;
  }
  EXPECT_EQ(rd8(pixels + kPlanetSurfacePixelCount), 0xEE) << "the globe picture is not touched";
}

TEST_F(PaletteRemap, APictureKeepsColourThirteenAndTheColoursOutsideItsRange) {
  // The table's colours stand for picture colours 0 to 19; its entry for 13
  // is near entry 61.
  for (std::uint32_t i = 0; i < 20; ++i) poke_bytes(kRemapColours + 3 * i, {0, 0, 40});
  poke_bytes(kRemapColours, {40, 0, 0});
  poke_bytes(kRemapColours + 3 * 19, {0, 39, 0});
  // A 4 x 2 picture: two little-endian words of size, eight pixels, then one byte beyond them.
  // That last byte is 0, a colour inside the range, so an overrun would turn it into 20.
  poke_bytes(kRemapPicture, {4, 0, 2, 0, 0, 13, 19, 20, 200, 255, 7, 13, 0});

  game_call<GameFn::remap_picture_to_palette>(kRemapPicture, kRemapColours, 20, 0);

  EXPECT_EQ(peek_bytes(kRemapPicture, 13),
            (std::vector<std::uint8_t>{4, 0, 2, 0, 20, 13, 60, 20, 200, 255, 61, 13, 0}))
      << "the byte after the picture is not touched";
}

TEST_F(PaletteRemap, ARangeBeyondTheLastColourSetsOnlyTheColoursThereAre) {
  for (std::uint32_t i = 0; i < 20; ++i) poke_bytes(kRemapColours + 3 * i, {0, 40, 0});
  // The range would run from 250 to 269. The last pixel is 0, so an index that wrapped from 256 to
  // 0 would change it to 60.
  poke_bytes(kRemapPicture, {4, 0, 1, 0, 249, 250, 255, 0});

  game_call<GameFn::remap_picture_to_palette>(kRemapPicture, kRemapColours, 20, 250);

  EXPECT_EQ(peek_bytes(kRemapPicture, 8), (std::vector<std::uint8_t>{4, 0, 1, 0, 249, 60, 60, 0}));
}

}  // namespace
