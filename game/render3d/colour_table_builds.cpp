#include "game/render3d/colour_table_builds.h"

#include <algorithm>
#include <array>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/render_buffers.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_window.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kColourGridSide = 32;
constexpr std::int16_t kFarDistance = 0x7FFF;
constexpr std::int32_t kHighestLevel = 255;
constexpr std::uint32_t kLightUnitRow = 16;
constexpr std::uint32_t kFogSteps = 16;
constexpr std::int32_t kFullFog = 0x10000;

using Plane = std::array<std::uint8_t, kRenderPaletteEntries>;

// The three levels of every palette entry, as the planes hold them.
struct PaletteLevels {
  Plane red{};
  Plane green{};
  Plane blue{};

  static PaletteLevels read(const ColourPlanes& planes) {
    PaletteLevels levels;
    guest_copy_out(levels.red.data(), planes.red, kRenderPaletteEntries);
    guest_copy_out(levels.green.data(), planes.green, kRenderPaletteEntries);
    guest_copy_out(levels.blue.data(), planes.blue, kRenderPaletteEntries);
    return levels;
  }
};

// The colour code of three levels, summed from the guest's code tables and
// kept inside `InverseColourTable`.
std::uint32_t colour_code(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (rd16(ColourCodeTables::red + 2 * (red & 0xFF)) +
          rd16(ColourCodeTables::green + 2 * (green & 0xFF)) +
          rd16(ColourCodeTables::blue + 2 * (blue & 0xFF))) &
         kColourCodeMask;
}

std::uint8_t nearest_index(std::uint32_t code) {
  return rd8(kInverseColourTable + (code & kColourCodeMask));
}

bool colour_mode_is_palette() { return kRenderWindow.colour_mode().get() == 0; }

// A level held inside 0..255, so that it indexes the code tables.
std::uint32_t table_level(std::int64_t level) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(level, 0, kHighestLevel));
}

// Where the inverse build keeps its distances: the work buffer, else the
// window's pixels; 0 when neither is set, since guest memory from 0 on holds
// the BIOS data and the program segment.
std::uint32_t distance_scratch() {
  const std::uint32_t work_buffer = RenderBuffers::work_buffer.get();
  return work_buffer != 0 ? work_buffer : kRenderWindow.first_pixel().get();
}

// k x (k - 1) for the k-th cell of a run along blue.
constexpr std::array<std::int32_t, kColourGridSide> kBlueRunSquares = [] {
  std::array<std::int32_t, kColourGridSide> squares{};
  for (std::uint32_t k = 0; k < kColourGridSide; ++k)
    squares[k] = static_cast<std::int32_t>(k * (k - 1));
  return squares;
}();

// One palette entry's pass over the colour grid: every cell nearer to the
// entry than to any earlier one takes it. Distances grow incrementally: the
// first step along an axis adds 1 - 2c and every further step 2 more, so the
// k-th cell of a run along blue lies start + k (1 - 2b) + k (k - 1) away.
void claim_nearest_cells(std::vector<std::int16_t>& distances, std::vector<std::uint8_t>& inverse,
                         std::uint8_t entry, std::int32_t r, std::int32_t g, std::int32_t b) {
  std::int32_t red_distance = r * r + g * g + b * b;
  std::int32_t red_step = 1 - 2 * r;
  const std::int32_t blue_step = 1 - 2 * b;
  std::uint32_t run = 0;
  for (std::uint32_t red = 0; red < kColourGridSide; ++red) {
    std::int32_t green_distance = red_distance;
    std::int32_t green_step = 1 - 2 * g;
    for (std::uint32_t green = 0; green < kColourGridSide; ++green, run += kColourGridSide) {
      for (std::uint32_t k = 0; k < kColourGridSide; ++k) {
        const auto distance = static_cast<std::int16_t>(
            green_distance + static_cast<std::int32_t>(k) * blue_step + kBlueRunSquares[k]);
        if (distance < distances[run + k]) {
          distances[run + k] = distance;
          inverse[run + k] = entry;
        }
      }
      green_distance += green_step;
      green_step += 2;
    }
    red_distance += red_step;
    red_step += 2;
  }
}

// Row `f` of the fog table for one component: floor(level + f (F - level) / 16)
// in 16.16 steps.
struct FogWalk {
  std::int32_t value;
  std::int32_t step;

  FogWalk(std::uint8_t level, std::int32_t fog)
      : value(std::int32_t{level} << 16), step(((fog << 16) - value) >> 4) {}
  std::uint32_t level() const { return table_level(value >> 16); }
  void advance() { value += step; }
};

void build_fog_table() {
  const PaletteLevels palette = PaletteLevels::read(kPalettePlanes);
  const auto fog_level = [](GuestField<std::int32_t> field) {
    return static_cast<std::int32_t>(table_level(field.get()));
  };
  for (std::uint32_t i = 0; i < kRenderPaletteEntries; ++i) {
    FogWalk red(palette.red[i], fog_level(FogColour::red));
    FogWalk green(palette.green[i], fog_level(FogColour::green));
    FogWalk blue(palette.blue[i], fog_level(FogColour::blue));
    for (std::uint32_t row = 0; row <= kFogSteps; ++row) {
      wr8(kFogTable + kColourTableRowBytes * row + i,
          nearest_index(colour_code(red.level(), green.level(), blue.level())));
      red.advance();
      green.advance();
      blue.advance();
    }
  }
}

// min(floor(level x row / 16), limit), the limit held to a level.
std::uint32_t lit_level(std::uint8_t level, std::uint32_t row, std::int32_t limit) {
  return std::min((std::uint32_t{level} * row) / kLightUnitRow, table_level(limit));
}

// One component of a fogged colour: v + (F - v) x level / 0x10000.
std::uint32_t fogged_level(std::int32_t level, std::int32_t fog, std::int32_t fog_amount) {
  return table_level(level + ((std::int64_t{fog} - level) * fog_amount >> 16));
}

}  // namespace

void build_inverse_colour_table() {
  std::vector<std::int16_t> distances(kInverseColourTableBytes, kFarDistance);
  // Entry 0 is nearer than the starting distance to every cell, so every
  // cell is written.
  std::vector<std::uint8_t> inverse(kInverseColourTableBytes);
  const PaletteLevels palette = PaletteLevels::read(kPalettePlanes);
  for (std::uint32_t i = 0; i < kRenderPaletteEntries; ++i) {
    claim_nearest_cells(distances, inverse, static_cast<std::uint8_t>(i), palette.red[i] >> 3,
                        palette.green[i] >> 3, palette.blue[i] >> 3);
  }
  guest_copy_in(kInverseColourTable, inverse.data(), kInverseColourTableBytes);
  if (const std::uint32_t scratch = distance_scratch(); scratch != 0)
    guest_copy_in(scratch, distances.data(), distances.size() * sizeof(std::int16_t));
}

void build_half_blend_table() {
  const PaletteLevels palette = PaletteLevels::read(kPalettePlanes);
  for (std::uint32_t a = 0; a < kRenderPaletteEntries; ++a) {
    for (std::uint32_t b = 0; b < kRenderPaletteEntries; ++b) {
      const std::uint32_t code = colour_code((palette.red[a] + palette.red[b]) >> 1,
                                             (palette.green[a] + palette.green[b]) >> 1,
                                             (palette.blue[a] + palette.blue[b]) >> 1);
      wr8(kHalfBlendTable + a * kRenderPaletteEntries + b, nearest_index(code));
    }
  }
}

void build_translucency_table() {
  const PaletteLevels palette = PaletteLevels::read(kPalettePlanes);
  for (std::uint32_t n = 0; n < kTranslucencyTableRows; ++n) {
    for (std::uint32_t i = 0; i < kRenderPaletteEntries; ++i) {
      const std::uint32_t code = colour_code((n * palette.red[i]) >> 6, (n * palette.green[i]) >> 6,
                                             (n * palette.blue[i]) >> 6);
      wr16(kTranslucencyTable + kTranslucencyRowBytes * n + 2 * i, static_cast<std::uint16_t>(code));
    }
  }
}

void set_fog_colour(std::int32_t red, std::int32_t green, std::int32_t blue) {
  FogColour::red.set(red);
  FogColour::green.set(green);
  FogColour::blue.set(blue);
  FogColour::code.set(colour_code(table_level(red), table_level(green), table_level(blue)));
  if (colour_mode_is_palette()) build_fog_table();
}

void build_light_table() {
  if (!colour_mode_is_palette()) return;
  const PaletteLevels palette = PaletteLevels::read(kPalettePlanes);
  const std::int32_t red_limit = LightLimits::red.get();
  const std::int32_t green_limit = LightLimits::green.get();
  const std::int32_t blue_limit = LightLimits::blue.get();
  for (std::uint32_t row = 0; row < kLightTableRows; ++row) {
    for (std::uint32_t i = 0; i < kRenderPaletteEntries; ++i) {
      const std::uint32_t code = colour_code(lit_level(palette.red[i], row, red_limit),
                                             lit_level(palette.green[i], row, green_limit),
                                             lit_level(palette.blue[i], row, blue_limit));
      wr8(kLightTable + kColourTableRowBytes * row + i, nearest_index(code));
    }
  }
}

void set_light_limits(std::int32_t red, std::int32_t green, std::int32_t blue) {
  LightLimits::red_code.set(red >> 3);
  LightLimits::green_code.set(green >> 3);
  LightLimits::blue_code.set(blue >> 3);
  LightLimits::red.set(red);
  LightLimits::green.set(green);
  LightLimits::blue.set(blue);
  game_call<GameFn::build_light_table>();
}

std::uint32_t fog_colour(std::int32_t level, std::uint32_t code) {
  if (level == 0) return code;
  if (level == kFullFog) return FogColour::code.get();
  const std::int32_t red = static_cast<std::int32_t>(((code >> 10) & 31) << 3);
  const std::int32_t green = static_cast<std::int32_t>(((code >> 5) & 31) << 3);
  const std::int32_t blue = static_cast<std::int32_t>((code & 31) << 3);
  return colour_code(fogged_level(red, FogColour::red.get(), level),
                     fogged_level(green, FogColour::green.get(), level),
                     fogged_level(blue, FogColour::blue.get(), level));
}
