// `Sprite` (184 bytes): an animated figure on the frame, a control of the
// interface (it begins with a `UiControl`) that carries a sprite file, a
// position, an 8.8 scale, a current frame and an animation script; and the
// decoded-frame buffer that a sprite keeps for drawing.
#pragma once

#include <cstdint>

#include "game/records/ui_control.h"
#include "runtime/machine/guest_record.h"

// A length or offset v at the 8.8 scale: (v × scale + 128) shifted right
// arithmetically by 8, the product taken in 32 bits.
constexpr std::int32_t scaled_by(std::int32_t value, std::int32_t scale) {
  const std::uint32_t product =
      static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(scale) + 128u;
  return static_cast<std::int32_t>(product) >> 8;
}

// The low 16 bits of a value, as the module's 16-bit fields store it.
constexpr std::int16_t low_16(std::int32_t value) { return static_cast<std::int16_t>(value); }

class Sprite : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 184;

  // Bits of the sprite's flag word.
  static constexpr std::uint32_t kShown = 0x01;
  // The scale applies to frame sizes, hotspots and drawing.
  static constexpr std::uint32_t kScaled = 0x02;
  // The script stopped at its end or a pause.
  static constexpr std::uint32_t kScriptEnded = 0x04;
  // The frame is a fixed picture.
  static constexpr std::uint32_t kStillPicture = 0x08;
  // The marked frame is shown with the current one, which stands at the
  // alternate point.
  static constexpr std::uint32_t kComposite = 0x10;
  // The script runs again when the game clock reaches the next step time.
  static constexpr std::uint32_t kWaiting = 0x20;
  // Made without a file: the file is someone else's to release.
  static constexpr std::uint32_t kFileNotOwned = 0x40;
  // The marked frame is not drawn again.
  static constexpr std::uint32_t kCompositeUnchanged = 0x80;

  // What the sprite code sets in its control's flag word: redraw after a
  // move, a new sequence or hotspot; redraw after a fixed picture or a frame
  // capture; hidden.
  static constexpr std::uint32_t kMovedControlFlags =
      kControlRedraw | kControlErase | kControlMoved;                                    // 0x1C
  static constexpr std::uint32_t kRepaintControlFlags = kControlRedraw | kControlErase;  // 0x0C
  static constexpr std::uint32_t kHiddenControlFlags =
      kControlErase | kControlReleaseBackground | kControlHidden;  // 0x228

  // The point of a sprite made or placed without a usable position.
  static constexpr std::int16_t kHomeX = 320;
  static constexpr std::int16_t kHomeY = 240;
  // Full size of the 8.8 scale.
  static constexpr std::int32_t kFullScale = 256;

  using GuestRecord::GuestRecord;

  // The control that the sprite is.
  constexpr UiControl control() const { return record<UiControl>(0); }

  constexpr GuestField<std::uint32_t> flags() const { return field<std::uint32_t>(56); }
  // Flags that the script commands set and clear.
  constexpr GuestField<std::uint32_t> script_bits() const { return field<std::uint32_t>(60); }
  // The loaded sprite file, and the next command of its animation script.
  constexpr GuestField<std::uint32_t> file() const { return field<std::uint32_t>(64); }
  constexpr GuestField<std::uint32_t> script_position() const { return field<std::uint32_t>(68); }
  // The file's resource name, which the loader keeps behind its data.
  constexpr GuestField<std::uint32_t> file_name() const { return field<std::uint32_t>(72); }
  // The current frame's size as stored.
  constexpr GuestField<std::int16_t> frame_width() const { return field<std::int16_t>(76); }
  constexpr GuestField<std::int16_t> frame_height() const { return field<std::int16_t>(78); }
  // The sprite's point: the bottom centre of its frame; the frame ends on
  // the row above it.
  constexpr GuestField<std::int16_t> x() const { return field<std::int16_t>(80); }
  constexpr GuestField<std::int16_t> y() const { return field<std::int16_t>(82); }
  // The frame's size as shown.
  constexpr GuestField<std::int16_t> shown_width() const { return field<std::int16_t>(84); }
  constexpr GuestField<std::int16_t> shown_height() const { return field<std::int16_t>(86); }
  // A packed picture, or with kStillPicture a picture whose first two 16-bit
  // words are its size.
  constexpr GuestField<std::uint32_t> frame() const { return field<std::uint32_t>(88); }
  // The DecodedFrameBuffer, and the frame whose copy it holds.
  constexpr GuestField<std::uint32_t> decode_buffer() const { return field<std::uint32_t>(92); }
  constexpr GuestField<std::uint32_t> decoded_frame() const { return field<std::uint32_t>(96); }
  constexpr GuestField<std::int16_t> script_x() const { return field<std::int16_t>(100); }
  constexpr GuestField<std::int16_t> script_y() const { return field<std::int16_t>(102); }
  // The point used while kComposite is set; the current frame stands there.
  constexpr GuestField<std::int16_t> alternate_x() const { return field<std::int16_t>(104); }
  constexpr GuestField<std::int16_t> alternate_y() const { return field<std::int16_t>(106); }
  // The size of the current frame drawn at the alternate point.
  constexpr GuestField<std::int16_t> composite_width() const { return field<std::int16_t>(108); }
  constexpr GuestField<std::int16_t> composite_height() const { return field<std::int16_t>(110); }
  // Offset of the point from the anchor (the foot position), unscaled.
  constexpr GuestField<std::int16_t> hotspot_x() const { return field<std::int16_t>(112); }
  constexpr GuestField<std::int16_t> hotspot_y() const { return field<std::int16_t>(114); }
  // What the mark command keeps: the place (anchor and shown size), the
  // frame's stored size, its hotspot and the frame.
  constexpr GuestField<std::int16_t> marked_x() const { return field<std::int16_t>(116); }
  constexpr GuestField<std::int16_t> marked_y() const { return field<std::int16_t>(118); }
  constexpr GuestField<std::int16_t> marked_shown_width() const { return field<std::int16_t>(120); }
  constexpr GuestField<std::int16_t> marked_shown_height() const {
    return field<std::int16_t>(122);
  }
  constexpr GuestField<std::int16_t> marked_width() const { return field<std::int16_t>(124); }
  constexpr GuestField<std::int16_t> marked_height() const { return field<std::int16_t>(126); }
  constexpr GuestField<std::int16_t> marked_hotspot_x() const { return field<std::int16_t>(128); }
  constexpr GuestField<std::int16_t> marked_hotspot_y() const { return field<std::int16_t>(130); }
  constexpr GuestField<std::uint32_t> marked_frame() const { return field<std::uint32_t>(132); }
  // The file's sequence offsets (0 without a "LIST" block), the running
  // sequence (-1 for none), the frames shown since it started, and the
  // number of offsets.
  constexpr GuestField<std::uint32_t> sequence_table() const { return field<std::uint32_t>(136); }
  constexpr GuestField<std::int32_t> sequence() const { return field<std::int32_t>(140); }
  constexpr GuestField<std::int32_t> frame_counter() const { return field<std::int32_t>(144); }
  constexpr GuestField<std::int32_t> sequence_count() const { return field<std::int32_t>(148); }
  // 8.8, in force only with kScaled.
  constexpr GuestField<std::int32_t> scale() const { return field<std::int32_t>(152); }
  // The game-clock value at which a waiting script runs again.
  constexpr GuestField<std::int32_t> next_step_time() const { return field<std::int32_t>(156); }
  // The `SoundEntry` of the sprite's sound slot, 0 for none.
  constexpr GuestField<std::uint32_t> sound() const { return field<std::uint32_t>(160); }
  // The object-world record that the sprite shows, 0 for none.
  constexpr GuestField<std::uint32_t> linked_record() const { return field<std::uint32_t>(164); }
  constexpr GuestField<std::int16_t> record_x_before_step() const {
    return field<std::int16_t>(168);
  }
  constexpr GuestField<std::int16_t> record_y_before_step() const {
    return field<std::int16_t>(170);
  }
  // The key word of the last waypoint passed: the area of the last point of
  // the route the sprite walks or walked.
  constexpr GuestField<std::int32_t> waypoint_key() const { return field<std::int32_t>(172); }
  // The `SpritePath` record while the sprite walks, else 0.
  constexpr GuestField<std::uint32_t> path() const { return field<std::uint32_t>(176); }
  // The next sprite of the sprite list.
  constexpr GuestField<std::uint32_t> next_sprite() const { return field<std::uint32_t>(180); }

  bool has_flag(std::uint32_t flag) const { return (flags().get() & flag) != 0; }
  void set_flags(std::uint32_t bits) const { flags().set(flags().get() | bits); }
  void clear_flags(std::uint32_t bits) const { flags().set(flags().get() & ~bits); }

  // A length or offset as shown: scaled while kScaled is set.
  std::int32_t scaled(std::int32_t value) const {
    return has_flag(kScaled) ? scaled_by(value, scale().get()) : value;
  }
};

// The buffer into which the draw handler decodes a frame: its capacity
// (width × height + 15 when allocated; the block is 16 bytes larger), then
// the decoded frame as a bitmap (16-bit width and height, then the pixels).
class DecodedFrameBuffer : public GuestRecord {
 public:
  static constexpr std::uint32_t kSizeSlack = 15;
  static constexpr std::uint32_t kBlockExtraBytes = 16;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> capacity() const { return field<std::int32_t>(0); }
  constexpr std::uint32_t bitmap() const { return address() + 8; }
  constexpr GuestField<std::int16_t> width() const { return field<std::int16_t>(8); }
  constexpr GuestField<std::int16_t> height() const { return field<std::int16_t>(10); }
};
