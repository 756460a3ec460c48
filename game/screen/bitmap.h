// The game's plain 8-bit picture block: 16-bit width and height, then the
// pixels row by row, top row first, each row `width` bytes without padding.
// Both sizes are read as signed values.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The pixel value that the keyed copies of a bitmap, plain and scaled, leave
// transparent.
inline constexpr std::uint8_t kBitmapTransparent = 0x0D;

class Bitmap : public GuestRecord {
 public:
  constexpr explicit Bitmap(std::uint32_t address) : GuestRecord(address) {}

  static constexpr std::uint32_t kHeaderBytes = 4;

  std::int16_t width() const { return field<std::int16_t>(0).get(); }
  std::int16_t height() const { return field<std::int16_t>(2).get(); }
  constexpr std::uint32_t pixels() const { return address() + kHeaderBytes; }
};
