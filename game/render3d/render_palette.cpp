/*
 * Moves palettes between guest memory, the renderer's colour planes and the VGA DAC. A palette
 * arrives as 256 interleaved triples and is split into red, green and blue planes, the form that
 * both the upload and the fade work on. Levels have 8 bits in memory and 6 in the DAC, hence the
 * shifts and factors of four. Uploads wait for the start of a vertical retrace, which also paces
 * the fade.
 */
#include "game/render3d/render_palette.h"

#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_window.h"
#include "game/screen/pc_interrupts.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint16_t kPaletteInputStatus = 0x3DA;
constexpr std::uint8_t kPaletteRetraceBit = 0x08;
constexpr std::uint16_t kPaletteDacReadIndex = 0x3C7;
constexpr std::uint16_t kPaletteDacWriteIndex = 0x3C8;
constexpr std::uint16_t kPaletteDacData = 0x3C9;
constexpr std::uint32_t kFadeUploads = 100;
constexpr std::uint8_t kWhiteLevel = 255;

bool in_vertical_retrace() { return (port_in(kPaletteInputStatus) & kPaletteRetraceBit) != 0; }

// Waits until the retrace bit is clear, then until it is set.
void wait_for_retrace_start() {
  // Sitting out a retrace already under way makes the caller begin at the start of the next one;
  // otherwise two quick calls could return within the same retrace.
  while (in_vertical_retrace()) {
  }
  while (!in_vertical_retrace()) {
  }
}

// Writes the 256 entries of three planes of 8-bit levels to the DAC as 6-bit
// values, selecting each entry before its three components.
void upload_planes(const ColourPlanes& planes) {
  for (std::uint32_t i = 0; i < kRenderPaletteEntries; ++i) {
    port_out(kPaletteDacWriteIndex, static_cast<std::uint8_t>(i));
    port_out(kPaletteDacData, rd8(planes.red + i) >> 2);
    port_out(kPaletteDacData, rd8(planes.green + i) >> 2);
    port_out(kPaletteDacData, rd8(planes.blue + i) >> 2);
  }
}

// The largest level of a plane, in 8.8 fixed point, divided into 100 steps.
std::int32_t fade_step(std::uint32_t plane) {
  std::uint8_t largest = 0;
  for (std::uint32_t i = 0; i < kRenderPaletteEntries; ++i) largest = std::max(largest, rd8(plane + i));
  // The division rounds down: a largest level of 255 gives 65280 / 100 = 652.
  return largest * 256 / static_cast<std::int32_t>(kFadeUploads);
}

std::uint8_t faded_level(std::uint8_t level, std::int32_t step, std::uint32_t k) {
  // Clamping must precede the narrowing: level 100 with step 652 at k = 50 gives 25600 - 32600 =
  // -7000, which would otherwise wrap to a bright 228.
  return static_cast<std::uint8_t>(std::max(0, level * 256 - static_cast<std::int32_t>(k) * step) >> 8);
}

}  // namespace

void set_render_palette(std::uint32_t palette) {
  game_call<GameFn::load_render_palette>(palette);
  // In other colour modes these three tables are not built here; the fog, the light limits and the
  // palette copy are still set.
  if (kRenderWindow.colour_mode().get() == 0) {
    game_call<GameFn::build_inverse_colour_table>();
    game_call<GameFn::build_half_blend_table>();
    game_call<GameFn::build_translucency_table>();
  }
  game_call<GameFn::set_fog_colour>(std::int32_t{kWhiteLevel}, std::int32_t{kWhiteLevel},
                                    std::int32_t{kWhiteLevel});
  game_call<GameFn::set_light_limits>(std::int32_t{kWhiteLevel}, std::int32_t{kWhiteLevel},
                                      std::int32_t{kWhiteLevel});
  for (std::uint32_t i = 0; i < kRenderPaletteEntries; ++i) {
    wr8(kPaletteCopy.red + i, rd8(palette + 3 * i));
    wr8(kPaletteCopy.green + i, rd8(palette + 3 * i + 1));
    wr8(kPaletteCopy.blue + i, rd8(palette + 3 * i + 2));
  }
}

void load_render_palette(std::uint32_t palette) {
  for (std::uint32_t i = 0; i < kRenderPaletteEntries; ++i) {
    wr8(kPalettePlanes.red + i, rd8(palette + 3 * i));
    wr8(kPalettePlanes.green + i, rd8(palette + 3 * i + 1));
    wr8(kPalettePlanes.blue + i, rd8(palette + 3 * i + 2));
    // Here i is a colour level, not a palette entry: level 200 gives code 25, stored as 25600, 800
    // and 25, so the three 5-bit fields combine without overlap.
    const auto level_code = static_cast<std::uint16_t>(i >> 3);
    wr16(ColourCodeTables::red + 2 * i, static_cast<std::uint16_t>(level_code << 10));
    wr16(ColourCodeTables::green + 2 * i, static_cast<std::uint16_t>(level_code << 5));
    wr16(ColourCodeTables::blue + 2 * i, level_code);
  }
  // Other colour modes have no palette in the DAC.
  if (kRenderWindow.colour_mode().get() != 0) return;
  wait_for_retrace_start();
  upload_planes(kPalettePlanes);
}

void fade_out_dac_palette(std::uint32_t buffer) {
  const ColourPlanes planes{buffer, buffer + kRenderPaletteEntries, buffer + 2 * kRenderPaletteEntries};
  wait_for_retrace_start();
  for (std::uint32_t i = 0; i < kRenderPaletteEntries; ++i) {
    port_out(kPaletteDacReadIndex, static_cast<std::uint8_t>(i));
    // A DAC level of 63 becomes 252, and the upload's shift turns it back into 63, so the fade
    // starts from exactly what is on screen.
    wr8(planes.red + i, static_cast<std::uint8_t>(port_in(kPaletteDacData) * 4));
    wr8(planes.green + i, static_cast<std::uint8_t>(port_in(kPaletteDacData) * 4));
    wr8(planes.blue + i, static_cast<std::uint8_t>(port_in(kPaletteDacData) * 4));
  }
  game_call<GameFn::fade_planes_to_black>(planes.red, planes.green, planes.blue);
}

void fade_planes_to_black(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  const std::array<std::uint32_t, 3> sources{red, green, blue};
  const std::array<std::uint32_t, 3> targets{kFadePlanes.red, kFadePlanes.green, kFadePlanes.blue};
  std::array<std::int32_t, 3> steps{};
  // Each plane gets its own step, so bright and dim planes reach black together. The sources must
  // not be `kFadePlanes`: every pass starts again from the original levels.
  for (std::size_t c = 0; c < sources.size(); ++c) steps[c] = fade_step(sources[c]);
  // At k = 99 a level of 255 is down to 65280 - 64548 = 732, or level 2, which the upload's shift
  // makes 0.
  for (std::uint32_t k = 0; k < kFadeUploads; ++k) {
    for (std::size_t c = 0; c < sources.size(); ++c) {
      for (std::uint32_t i = 0; i < kRenderPaletteEntries; ++i)
        wr8(targets[c] + i, faded_level(rd8(sources[c] + i), steps[c], k));
    }
    wait_for_retrace_start();
    upload_planes(kFadePlanes);
  }
}
