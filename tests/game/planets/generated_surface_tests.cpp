/*
 * Runs the whole surface generator for seven class letters and checks that pixels and colours
 * depend on the planet's identity alone. Each class is generated quietly, then again while the
 * background service uses up random numbers, and the two results must match byte for byte. A
 * neighbouring identity must then give other pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "tests/game/planets/planet_test.h"

namespace {

bool g_drawing_background_service = false;

// Sound and music that draw from the library's generator whenever they run.
void background_service_that_draws(std::uint32_t) {
  if (!g_drawing_background_service) return;
  for (int i = 0; i < 7; ++i) crt_rand();
}

// The whole generator with every pass of its own; only the background
// service and the palette's way to the screen are stand-ins.
class GeneratedSurfaces : public PlanetTest {
 protected:
  void SetUp() override {
    PlanetTest::SetUp();
    game_call<GameFn::planet_alloc_picture>(kTestView);
    fakes_.install(GameFn::service_sound_and_ui,
                   &game_function<&background_service_that_draws>);
    recorder_.fake(GameFn::set_palette_range, 4);
    kHeightScaleBase.set(2.0);
    kHeightAmplitudeBase.set(4.0f);
    kHeightLevels.set(256);
    kCloudScaleFactor.set(0.75);
    g_drawing_background_service = false;
  }

  // The surface and the colours made for the identity (0, class, low).
  static std::vector<std::uint8_t> planet(std::int16_t planet_class, std::int16_t low) {
    set_identity(0, planet_class, low);
    game_call<GameFn::generate_planet_surface>(kTestView, 0u);
    std::vector<std::uint8_t> made = surface();
    const std::vector<std::uint8_t> colours_made = colours();
    // The colours go behind the pixels, so one comparison covers both, and the first
    // kPlanetSurfacePixelCount bytes can still be cut off as pixels alone.
    made.insert(made.end(), colours_made.begin(), colours_made.end());
    return made;
  }
};

TEST_F(GeneratedSurfaces, EveryClassGivesTheSameBytesForTheSameIdentityAndItsOwnRange) {
  struct Case {
    char letter;
    std::uint8_t lowest;
  };
  const Case cases[] = {{'m', 1}, {'b', 0}, {'c', 1}, {'a', 0}, {'y', 0}, {'n', 1}, {'s', 1}};
  std::int16_t planet_class = 1;
  // The class number counts up with the cases, so 'm' is class 1 and 's' is class 7.
  for (const Case& c : cases) {
    poke_class(256 * planet_class, 8001, c.letter).scale().set(1.25);
    g_drawing_background_service = false;
    const std::vector<std::uint8_t> first = planet(planet_class, 3);
    const std::vector<std::uint8_t> pixels(first.begin(), first.begin() + kPlanetSurfacePixelCount);
    const auto [lowest, highest] = std::ranges::minmax(pixels);
    EXPECT_GE(lowest, c.lowest) << c.letter;
    EXPECT_LE(highest, 127) << c.letter;
    // Range checks alone would pass a flat surface, so more than 20000 pixels must differ from the
    // first one.
    EXPECT_GT(std::ranges::count_if(pixels, [&](std::uint8_t p) { return p != pixels[0]; }),
              20000)
        << c.letter;

    // From here each call of the service takes seven numbers, which would shift any pass that
    // shared its sequence with the service.
    g_drawing_background_service = true;
    EXPECT_EQ(planet(planet_class, 3), first) << c.letter;
    const std::vector<std::uint8_t> neighbour = planet(planet_class, 4);
    EXPECT_NE(std::vector<std::uint8_t>(neighbour.begin(),
                                        neighbour.begin() + kPlanetSurfacePixelCount),
              pixels)
        << c.letter;
    ++planet_class;
  }
}

}  // namespace
