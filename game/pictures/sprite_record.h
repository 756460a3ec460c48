// `Sprite` (184 bytes, beginning with its `UiControl`): the fields that code
// outside the sprite layer reads and writes.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

class Sprite : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 184;
  // Bits of the flag byte: shown, its animation script has finished, and a
  // second done bit that is cleared together with that one.
  static constexpr std::uint8_t kShown = 0x01;
  static constexpr std::uint8_t kScriptDone = 0x04;
  static constexpr std::uint8_t kSecondDone = 0x20;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint8_t> flags() const { return field<std::uint8_t>(56); }
  // The sprite's position on the frame.
  constexpr GuestField<std::int16_t> position_x() const { return field<std::int16_t>(80); }
  constexpr GuestField<std::int16_t> position_y() const { return field<std::int16_t>(82); }
  // The area id of the last point of the route the sprite walks or walked.
  constexpr GuestField<std::int32_t> last_area() const { return field<std::int32_t>(172); }
  // The `SpritePath` record while the sprite walks, else 0.
  constexpr GuestField<std::uint32_t> path() const { return field<std::uint32_t>(176); }
};
