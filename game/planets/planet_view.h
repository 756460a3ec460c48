// The planet view record: one planet's identity words, its surface and globe
// pictures in one allocated block, its 128 colours and the globe's rotation
// and sphere tables, with the small game functions that work on it.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The picture block: the surface picture (256 x 168) at its start, the globe
// picture (120 x 120) after it; each picture is a 16-bit width, a 16-bit
// height and then its pixels, row by row.
inline constexpr std::uint32_t kPlanetPictureBlockBytes = 65540;
inline constexpr std::int16_t kPlanetSurfaceWidth = 256;
inline constexpr std::int16_t kPlanetSurfaceHeight = 168;
inline constexpr std::uint32_t kPlanetPictureHeaderBytes = 4;
inline constexpr std::uint32_t kPlanetSurfacePixelCount = 256 * 168;
inline constexpr std::uint32_t kPlanetGlobePictureOffset = 43012;
inline constexpr std::uint32_t kPlanetColourCount = 128;

// The world module's one planet view, in which the world screens and the
// solar-system bodies generate their planets.
inline constexpr std::uint32_t kWorldPlanetView = 0x61035C;

class PlanetView : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  static constexpr std::uint32_t kPaletteOffset = 388;

  // 1 whenever a new planet is identified; nothing reads it.
  GuestField<std::uint8_t> shown() const { return field<std::uint8_t>(0); }
  // 1 while the surface must be generated again.
  GuestField<std::uint8_t> regenerate() const { return field<std::uint8_t>(1); }
  // 1 once the globe's sphere tables exist.
  GuestField<std::uint8_t> sphere_ready() const { return field<std::uint8_t>(2); }
  // The identity words from which the surface's seed is made.
  GuestField<std::int16_t> seed_high() const { return field<std::int16_t>(4); }
  GuestField<std::int16_t> seed_mid() const { return field<std::int16_t>(6); }
  GuestField<std::int16_t> seed_low() const { return field<std::int16_t>(8); }
  GuestField<std::int16_t> width() const { return field<std::int16_t>(10); }
  GuestField<std::int16_t> height() const { return field<std::int16_t>(12); }
  GuestField<std::uint16_t> tally() const { return field<std::uint16_t>(14); }
  GuestField<std::int32_t> seed() const { return field<std::int32_t>(16); }
  // The picture block, 0 while none is allocated.
  GuestField<std::uint32_t> picture() const { return field<std::uint32_t>(20); }
  // The globe's longitude offset in surface columns.
  GuestField<std::int16_t> rotation() const { return field<std::int16_t>(26); }
  // The globe's sphere tables, for the 60 rows of its upper half: the surface
  // row that globe row k shows, and the table of the surface columns of its
  // 120 pixels (16-bit each).
  GuestField<std::int16_t> sphere_row(std::uint32_t k) const {
    return field<std::int16_t>(28 + 2 * k);
  }
  GuestField<std::uint32_t> sphere_columns(std::uint32_t k) const {
    return field<std::uint32_t>(148 + 4 * k);
  }
  // The surface's pixels (the picture block's first pixel) and the second
  // map that the generator uses while it runs (0 otherwise).
  GuestField<std::uint32_t> surface_pixels() const { return field<std::uint32_t>(772); }
  GuestField<std::uint32_t> height_map() const { return field<std::uint32_t>(776); }

  // The planet's information block, its 128 colours as R, G, B bytes.
  std::uint32_t information_block() const { return address() + kPaletteOffset; }

  // The R, G, B bytes of colour `index` (sign-extended by the callers that
  // take it from the guest).
  std::uint32_t colour(std::int32_t index) const {
    return address() + kPaletteOffset + 3 * static_cast<std::uint32_t>(index);
  }
};

// Game functions (arguments and results as the guest sees them).
std::uint32_t planet_view_construct(std::uint32_t view);
void planet_alloc_picture(std::uint32_t view);
void planet_free_picture(std::uint32_t view);
std::uint32_t planet_globe_buffer(std::uint32_t view);
// Turns the globe one surface column every 16 clock units; returns the clock
// shifted right by 4.
std::int32_t globe_stamp_time(std::uint32_t view);
std::int32_t planet_add_tally(std::uint32_t view, std::int32_t amount);
// False in the low byte of eax.
std::uint8_t planet_false_stub();
