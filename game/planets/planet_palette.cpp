/*
 * Fills a planet's colour table, either by copying a fixed palette or by computing a ramp between
 * two hue, saturation and value colours. The code chooses the route: below 8000 it selects a data
 * palette, exactly 8000 takes the ramp ends from the planet class, and anything above draws them
 * at random. The ends are then put in order, interpolated, converted to RGB and stored through
 * `planet_set_palette_entry`. The generator is seeded before any draw, so the view's seed fixes a
 * random ramp.
 */
#include "game/planets/planet_palette.h"

#include <algorithm>
#include <array>
#include <utility>

#include "game/binding/game_function.h"
#include "game/planets/planet_view.h"
#include "game/planets/surface_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int16_t kClassColoursCode = 8000;
// Hues run round a circle of 240: six sectors of 40 (red, yellow, green,
// cyan, blue, magenta), back to red at 240.
constexpr std::int32_t kHueCircle = 240;
constexpr std::int32_t kHueSector = 40;
constexpr std::int32_t kFullLevel = 255;
constexpr std::int32_t kDarkestBrightest = 20;
constexpr std::int32_t kRampSteps = 127;

struct HsvColour {
  std::int32_t hue, saturation, value;
};

struct RgbLevels {
  std::int32_t red, green, blue;
};

// Full-saturation, full-value colour of a hue from 0 to 240.
RgbLevels hue_levels(std::int32_t hue) {
  // Each sector includes its upper bound. Hue 40 stays in sector 0 with `rising` 255 (yellow), and
  // hue 41 opens sector 1 with `rising` 6. Hue 240 falls in sector 5 with `falling` 0, which is
  // pure red again.
  const std::int32_t sector = hue <= kHueSector ? 0 : (hue - 1) / kHueSector;
  const std::int32_t rising = (hue - kHueSector * sector) * kFullLevel / kHueSector;
  const std::int32_t falling = kFullLevel - rising;
  switch (sector) {
    case 0: return {kFullLevel, rising, 0};
    case 1: return {falling, kFullLevel, 0};
    case 2: return {0, kFullLevel, rising};
    case 3: return {0, falling, kFullLevel};
    case 4: return {rising, 0, kFullLevel};
    default: break;
  }
  return {kFullLevel, 0, falling};
}

// Lifts a level towards 255 as saturation drops: 255 leaves it unchanged and 0 makes it 255. Level
// 0 at saturation 128 becomes 127.
std::int32_t desaturated_level(std::int32_t level, std::int32_t saturation) {
  return level + (kFullLevel - saturation) * (kFullLevel - level) / kFullLevel;
}

RgbLevels rgb_of(const HsvColour& colour) {
  const RgbLevels hued = hue_levels(colour.hue);
  const auto shaded = [&](std::int32_t level) {
    return colour.value * desaturated_level(level, colour.saturation) / kFullLevel;
  };
  return {shaded(hued.red), shaded(hued.green), shaded(hued.blue)};
}

// Multiplying before dividing makes step 127 land exactly on `to`. Falling ramps work too: 200 to
// 100 at step 64 gives 150.
std::int32_t ramp_step(std::int32_t from, std::int32_t to, std::int32_t i) {
  return from + i * (to - from) / kRampSteps;
}

void set_colour(std::uint32_t view, std::int32_t index, const RgbLevels& levels) {
  game_call<GameFn::planet_set_palette_entry>(view, index, levels.red, levels.green, levels.blue);
}

void copy_data_palette(std::uint32_t view, std::int16_t code) {
  const std::uint32_t palette = rd32(kPlanetPaletteTable + 4 * static_cast<std::uint32_t>(code));
  for (std::uint32_t i = 0; i < kPlanetColourCount; ++i) {
    const std::uint32_t rgb = palette + 3 * i;
    set_colour(view, static_cast<std::int32_t>(i), {rd8(rgb), rd8(rgb + 1), rd8(rgb + 2)});
  }
}

// The low byte gives 0 to 255, so a drawn hue can exceed the circle until the caller clamps it.
std::int32_t random_level() { return static_cast<std::int32_t>(game_call<GameFn::rand>() & 0xFFu); }

// The two ends of the ramp: the class's own colours, or six draws in the
// order hue, saturation, value of the first, then of the second.
std::array<HsvColour, 2> ramp_ends(std::int32_t seed, std::int16_t code) {
  if (code == kClassColoursCode) {
    const PlanetClass planet_class = PlanetClass::of_seed(seed);
    return {HsvColour{planet_class.hue1().get(), planet_class.saturation1().get(),
                      planet_class.value1().get()},
            HsvColour{planet_class.hue2().get(), planet_class.saturation2().get(),
                      planet_class.value2().get()}};
  }
  std::array<HsvColour, 2> ends{};
  for (HsvColour& end : ends) {
    end.hue = random_level();
    end.saturation = random_level();
    end.value = random_level();
  }
  return ends;
}

}  // namespace

void planet_build_palette(std::uint32_t view, std::int16_t code) {
  const std::int32_t seed = PlanetView(view).seed().get();
  game_call<GameFn::srand>(static_cast<std::uint32_t>(seed));
  if (code < kClassColoursCode) {
    copy_data_palette(view, code);
    return;
  }
  auto [first, second] = ramp_ends(seed, code);
  // Both hues are clamped before the wrap below, so the second end stays under 480 and one
  // subtraction per colour is enough later.
  first.hue = std::min(first.hue, kHueCircle);
  second.hue = std::min(second.hue, kHueCircle);
  // The ramp runs forward round the hue circle and from dark to light.
  if (second.hue < first.hue) second.hue += kHueCircle;
  // Just the values trade places; each hue and saturation stays at its own end.
  if (first.value > second.value) std::swap(first.value, second.value);
  // This has to follow the swap, when `second` holds the larger value; the last colour then has a
  // value of at least 20.
  second.value = std::max(second.value, kDarkestBrightest);
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(kPlanetColourCount); ++i) {
    HsvColour colour{ramp_step(first.hue, second.hue, i),
                     ramp_step(first.saturation, second.saturation, i),
                     ramp_step(first.value, second.value, i)};
    // A ramp from hue 200 to 20 runs as 200 to 260, and its last step returns from 260 to 20.
    // Exactly 240 is kept, as `hue_levels` accepts it.
    if (colour.hue > kHueCircle) colour.hue -= kHueCircle;
    set_colour(view, i, rgb_of(colour));
  }
}

void planet_set_palette_entry(std::uint32_t view, std::int16_t index, std::uint8_t red,
                              std::uint8_t green, std::uint8_t blue) {
  const std::uint32_t colour = PlanetView(view).colour(index);
  wr8(colour, red);
  wr8(colour + 1, green);
  wr8(colour + 2, blue);
}
