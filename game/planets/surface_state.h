// The state that the planet surface generator shares with its passes, and
// the tables and constants of the game's data that they read.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_record.h"
#include "runtime/machine/log.h"

// Every map of the generator is 256 rows of 256 bytes, whatever the
// surface's width and height: row r starts 256 x r bytes after the map.
inline constexpr std::uint32_t kSurfaceMapStride = 256;
inline constexpr std::uint32_t kSurfaceMapBytes = kSurfaceMapStride * kSurfaceMapStride;

inline std::uint32_t surface_map_point(std::uint32_t map, std::int32_t x, std::int32_t y) {
  return map + kSurfaceMapStride * static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(x);
}

// The byte of the map at column x, row y, for the passes and their drawing
// primitives. A point past either end of the map (a negative remainder, a
// wild coordinate) wraps round inside it, so that no pass writes outside its
// map; every point inside the map is the byte above.
inline std::uint32_t surface_map_pixel(std::uint32_t map, std::int32_t x, std::int32_t y) {
  return map +
         ((kSurfaceMapStride * static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(x)) &
          (kSurfaceMapBytes - 1));
}

// The next number of the library's random generator, which every pass of
// the generator draws from.
inline std::int32_t draw_surface_random() {
  return static_cast<std::int32_t>(game_call<GameFn::rand>());
}

// The signed remainder of a coordinate and the surface's width or height, as
// the machine's signed division forms it; a divisor of 0 is the machine's
// divide error at `site`. The dividends stay far from the 32-bit minimum.
inline std::int32_t surface_remainder(std::int32_t value, std::int32_t divisor,
                                      std::uint32_t site) {
  if (divisor == 0) rt_fail_divide_error(site);
  return value % divisor;
}

// Copies of the view's width and height.
inline constexpr GuestField<std::int16_t> kSurfaceWidth{0x610804};
inline constexpr GuestField<std::int16_t> kSurfaceHeight{0x610806};
// The map that the height map, the primitives and the filters work on.
inline constexpr GuestField<std::uint32_t> kSurfaceWorkMap{0x610808};
// Of the class being drawn.
inline constexpr GuestField<float> kHeightScale{0x55A4CC};
inline constexpr GuestField<std::int32_t> kHeightAmplitude{0x6107FC};
inline constexpr GuestField<std::uint32_t> kHeightShift{0x610800};

// Game data.
inline constexpr GuestField<double> kHeightScaleBase{0x4F64DC};
inline constexpr GuestField<float> kHeightAmplitudeBase{0x4F64D8};
// Heights stay below it.
inline constexpr GuestField<std::int32_t> kHeightLevels{0x55A4C8};
// The clouded pass multiplies the height scale by it.
inline constexpr GuestField<double> kCloudScaleFactor{0x4F6514};
// Pointers to palettes of 128 R, G, B triples, by palette code.
inline constexpr std::uint32_t kPlanetPaletteTable = 0x55B0D0;

// One entry of the planet class table, which the seed's bits 8 and up index.
class PlanetClass : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  static constexpr std::uint32_t kTable = 0x55B0F0;
  static constexpr std::uint32_t kBytes = 20;

  // The class of a surface seed.
  static PlanetClass of_seed(std::int32_t seed) {
    return PlanetClass(kTable + kBytes * static_cast<std::uint32_t>(seed >> 8));
  }

  // Below 8000 an index into the palette table, 8000 the two colours here,
  // above 8000 two random colours.
  GuestField<std::int16_t> palette_code() const { return field<std::int16_t>(0); }
  // Selects the passes that draw the surface.
  GuestField<std::uint8_t> letter() const { return field<std::uint8_t>(3); }
  GuestField<double> scale() const { return field<double>(4); }
  GuestField<std::uint16_t> hue1() const { return field<std::uint16_t>(12); }
  GuestField<std::uint8_t> saturation1() const { return field<std::uint8_t>(14); }
  GuestField<std::uint8_t> value1() const { return field<std::uint8_t>(15); }
  GuestField<std::uint16_t> hue2() const { return field<std::uint16_t>(16); }
  GuestField<std::uint8_t> saturation2() const { return field<std::uint8_t>(18); }
  GuestField<std::uint8_t> value2() const { return field<std::uint8_t>(19); }
};
