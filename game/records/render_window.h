// `RenderWindow`: the 3D window the engine draws into, one 36-byte record.
// The view reset of the picture library fills it before a view is shown; the
// 3D engine only reads it.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

class RenderWindow : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 36;
  using GuestRecord::GuestRecord;

  // Guest address of the window's first pixel.
  constexpr GuestField<std::uint32_t> first_pixel() const { return field<std::uint32_t>(0x04); }
  // Pixel aspect A (the view reset sets 1.0).
  constexpr GuestField<double> aspect() const { return field<double>(0x08); }
  constexpr GuestField<std::uint32_t> bytes_per_pixel() const { return field<std::uint32_t>(0x10); }
  // 0 for 8-bit palette output, the only value the game uses.
  constexpr GuestField<std::uint32_t> colour_mode() const { return field<std::uint32_t>(0x14); }
  // Bytes from one row to the next.
  constexpr GuestField<std::uint32_t> pitch() const { return field<std::uint32_t>(0x18); }
  constexpr GuestField<std::uint32_t> width() const { return field<std::uint32_t>(0x1C); }
  constexpr GuestField<std::uint32_t> height() const { return field<std::uint32_t>(0x20); }
};

inline constexpr RenderWindow kRenderWindow{0x6114A8};
