// The shapes the mouse cursor can take: the `CursorShape` record, the two
// cursor sets in one pixel buffer, the stack on which dialogs keep the cursor,
// the busy cursor and the cursor made from a sprite's frame. All of it lives
// in guest memory at fixed addresses, where the mouse layer and the debug
// views read it too.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// `CursorShape`: an image of cursor pixels (16 bits each: high byte the
// colour, low byte 0x00 for an opaque pixel; 0x00FF is transparent) and the
// pixel of it that lies on the mouse position.
class CursorShape : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 12;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> width() const { return field<std::int16_t>(0); }
  constexpr GuestField<std::int16_t> height() const { return field<std::int16_t>(2); }
  constexpr GuestField<std::int16_t> hot_spot_x() const { return field<std::int16_t>(4); }
  constexpr GuestField<std::int16_t> hot_spot_y() const { return field<std::int16_t>(6); }
  // Guest address of width x height cursor pixels, row by row; 0 for none.
  constexpr GuestField<std::uint32_t> image() const { return field<std::uint32_t>(8); }
};

// The cursor module's globals. The pointer set's sizes and hot spots and the
// cursor object id come with the data image; the rest is zero at load.
struct CursorShapeState {
  // 12 shapes that the screens choose by kind; `cursor_startup` fills only
  // their image addresses.
  static constexpr std::uint32_t kPointerSet = 0x559888;
  static constexpr std::uint32_t kPointerShapes = 12;
  // What the sprite cursor shows; -1 when the cursor shows no object.
  static constexpr GuestField<std::int32_t> cursor_object_id{0x5597CC};
  // The shape under the busy cursor, put back when it goes.
  static constexpr CursorShape busy_saved_shape{0x60FDD8};
  static constexpr GuestField<std::uint32_t> busy_frame{0x60FDE4};  // 0 to 14
  // 15 animation shapes, 32 by 32 with the hot spot in the middle.
  static constexpr std::uint32_t kBusySet = 0x60FDE8;
  static constexpr std::uint32_t kBusyShapes = 15;
  // The one block that holds the images of both sets; 0 when none.
  static constexpr GuestField<std::uint32_t> pixel_buffer{0x60FE9C};
  static constexpr GuestField<std::uint32_t> last_kind_image{0x60FEA0};
  // Bytes of the current cursor image, to unlock it when it is replaced.
  static constexpr GuestField<std::uint32_t> current_image_bytes{0x60FEA4};
  static constexpr GuestField<std::uint8_t> busy_shown{0x60FEA8};
  // Game-clock time of the next busy step; 0 while the busy cursor is not
  // armed.
  static constexpr GuestField<std::int32_t> busy_deadline{0x60FEAC};
  // The mouse layer's shape as it was when the sets were loaded.
  static constexpr CursorShape startup_shape{0x60FEB0};
  // The shape made from a sprite's frame; its image is a block of its own.
  static constexpr CursorShape sprite_shape{0x60FEBC};
  static constexpr GuestField<std::int32_t> stack_depth{0x60FED4};
  static constexpr std::uint32_t kStack = 0x60FED8;
  static constexpr std::int32_t kStackLevels = 20;
  // The busy deadline of each stack level, kept while a level above it runs.
  static constexpr std::uint32_t kSavedDeadlines = 0x60FFC8;

  static constexpr CursorShape pointer_shape(std::uint32_t index) {
    return CursorShape(kPointerSet + index * CursorShape::kBytes);
  }
  static constexpr CursorShape busy_shape(std::uint32_t index) {
    return CursorShape(kBusySet + index * CursorShape::kBytes);
  }
  static constexpr CursorShape stack_shape(std::uint32_t level) {
    return CursorShape(kStack + level * CursorShape::kBytes);
  }
  static constexpr GuestField<std::int32_t> saved_deadline(std::uint32_t level) {
    return GuestField<std::int32_t>(kSavedDeadlines + 4 * level);
  }
};

// The pixel buffer: the pointer set's images at 1702-byte steps (851 pixels
// each), then the busy set's at 2048-byte steps (32 by 32 pixels each).
inline constexpr std::uint32_t kCursorPixelBufferBytes = 51144;
inline constexpr std::uint32_t kPointerImageStep = 1702;
inline constexpr std::uint32_t kBusyImagesStart = 20424;
inline constexpr std::uint32_t kBusyImageStep = 2048;
inline constexpr std::int16_t kBusyImageSide = 32;

// The game clock units between two steps of the busy cursor, and before its
// first.
inline constexpr std::uint32_t kBusyStepInterval = 100;
