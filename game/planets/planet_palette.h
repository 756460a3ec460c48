// The planet's 128 colours, as 8-bit R, G, B bytes in its view record: a
// fixed palette of the game's data, or a ramp in hue, saturation and value
// between two colours that the planet's class gives or that are drawn at
// random.
#pragma once

#include <cstdint>

// Game functions (arguments as the guest sees them).
// Seeds the random generator with the view's seed and writes all 128 colours.
void planet_build_palette(std::uint32_t view, std::int16_t code);
void planet_set_palette_entry(std::uint32_t view, std::int16_t index, std::uint8_t red,
                              std::uint8_t green, std::uint8_t blue);
