// The panels of the two space screens: the element a panel is a list of, and
// the item records its kinds draw. A panel's head is a `SpacePanel`; its
// elements lie one after the other, 84 bytes each. Coordinates are pixels of
// the 640 x 480 frame, inclusive; a "bitmap" is a guest pointer to a picture
// (16-bit width, 16-bit height, pixels), 0 for none.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_record.h"

// Four i32 in a row: left, top, right, bottom.
class PanelItemRect : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> left() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> top() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int32_t> right() const { return field<std::int32_t>(8); }
  constexpr GuestField<std::int32_t> bottom() const { return field<std::int32_t>(12); }
};

// What an element's item is and which operation draws it.
enum class PanelKind : std::int32_t {
  toggle = 1,
  text = 2,
  outline = 3,
  gauge = 4,
  view_button = 5,
  picture = 6,
  push_button = 7,
  state_picture = 8,
  picture_pair = 9,
  indicator = 10,
  slot_button = 11,
  label = 12,
};
inline constexpr std::int32_t kPanelKinds = 12;

// `PanelElement`: a rectangle of a panel that answers the pointer, the item
// it shows and the guest routines that react to the pointer.
class PanelElement : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 84;
  using GuestRecord::GuestRecord;

  // 1: drawn and answering the pointer; 0: skipped by both.
  constexpr GuestField<std::uint8_t> active() const { return field<std::uint8_t>(0); }
  // The pointer is over the element strictly inside it.
  constexpr PanelItemRect hit_rect() const { return record<PanelItemRect>(4); }
  constexpr GuestField<std::int32_t> kind() const { return field<std::int32_t>(28); }
  constexpr GuestField<std::uint32_t> item() const { return field<std::uint32_t>(32); }
  // The `SoundEntry` of a click, 0 for none.
  constexpr GuestField<std::uint32_t> click_sound() const { return field<std::uint32_t>(36); }
  // Clicks are ignored while the game clock is at or below it.
  constexpr GuestField<std::int32_t> lock_until() const { return field<std::int32_t>(40); }
  constexpr GuestField<std::uint8_t> spare_byte(std::uint32_t index) const {
    return field<std::uint8_t>(44 + index);
  }
  // The element's short name in the game's data.
  constexpr GuestField<std::uint32_t> name() const { return field<std::uint32_t>(48); }
  // Guest code addresses, 0 for none: called with the element while the
  // pointer is over it, with the item on a click, after the click and the
  // ring's release, and last.
  constexpr GuestField<std::uint32_t> hover_routine() const { return field<std::uint32_t>(52); }
  constexpr GuestField<std::uint32_t> click_routine() const { return field<std::uint32_t>(56); }
  constexpr GuestField<std::uint32_t> after_click_routine() const {
    return field<std::uint32_t>(60);
  }
  constexpr GuestField<std::uint32_t> last_click_routine() const {
    return field<std::uint32_t>(64);
  }
  // The next element of its radio group, 0 outside groups.
  constexpr GuestField<std::uint32_t> ring_next() const { return field<std::uint32_t>(68); }
  // 1: `hover_draw_routine` is called with the item while the pointer is over
  // the element.
  constexpr GuestField<std::uint8_t> hover_draw() const { return field<std::uint8_t>(72); }
  constexpr GuestField<std::uint32_t> hover_draw_routine() const {
    return field<std::uint32_t>(76);
  }
  constexpr GuestField<std::uint16_t> spare_word() const { return field<std::uint16_t>(80); }
};

// Element `index` of a panel.
inline PanelElement panel_element(const SpacePanel& panel, std::uint32_t index) {
  return PanelElement(panel.elements().get() + PanelElement::kBytes * index);
}

// Kind 1: a button shown by one of two bitmaps.
class PanelToggleItem : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 64;
  using GuestRecord::GuestRecord;

  // 0: momentary, on while pressed and released by its timer step; else it
  // flips on every accepted click.
  constexpr GuestField<std::uint8_t> latching() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::uint8_t> on() const { return field<std::uint8_t>(1); }
  // Game-clock time before which clicks only push it on (latching), or at
  // which the timer step releases it (momentary).
  constexpr GuestField<std::int32_t> time() const { return field<std::int32_t>(4); }
  // The bitmap is drawn at its top-left corner.
  constexpr PanelItemRect rect() const { return record<PanelItemRect>(8); }
  // The size of the area its bitmaps are centred in.
  constexpr GuestField<std::int32_t> picture_width() const { return field<std::int32_t>(24); }
  constexpr GuestField<std::int32_t> picture_height() const { return field<std::int32_t>(28); }
  constexpr GuestField<std::uint32_t> off_bitmap() const { return field<std::uint32_t>(56); }
  constexpr GuestField<std::uint32_t> on_bitmap() const { return field<std::uint32_t>(60); }
};

// Kinds 2 and 12: a text in a rectangle.
class PanelTextItem : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 20;
  // The text buffer that the mode-7 screen gives each of its text items.
  static constexpr std::uint32_t kMode7TextBytes = 45;
  using GuestRecord::GuestRecord;

  constexpr PanelItemRect rect() const { return record<PanelItemRect>(0); }
  // A zero-ended text, 0 for none.
  constexpr GuestField<std::uint32_t> text() const { return field<std::uint32_t>(16); }
};

// Kind 3: an outlined rectangle, four i16.
class PanelOutlineRect : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 8;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> left() const { return field<std::int16_t>(0); }
  constexpr GuestField<std::int16_t> top() const { return field<std::int16_t>(2); }
  constexpr GuestField<std::int16_t> right() const { return field<std::int16_t>(4); }
  constexpr GuestField<std::int16_t> bottom() const { return field<std::int16_t>(6); }
};

// Kind 4 is the `GaugeItem`; bits of its two flag bytes choose its style.
// The boxed-cell bit also gives a click the minimum of 1 right of the
// gauge's start; the lamp bit marks a gauge whose system has a lamp.
inline constexpr std::uint8_t kGaugeBoxedCells = 0x40;  // flags
inline constexpr std::uint8_t kGaugeSystemLamp = 0x10;  // flags
inline constexpr std::uint8_t kGaugePictureCells = 0x01;  // flags2
inline constexpr std::uint8_t kGaugeSubStrip = 0x02;  // flags2
inline constexpr std::uint8_t kGaugeTwinBar = 0x04;  // flags2
inline constexpr std::uint8_t kGaugeBevelCells = 0x10;  // flags2

// Kind 5: the button that selects a view.
class PanelViewButton : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 64;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint8_t> selected() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::uint32_t> selected_bitmap() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> unselected_bitmap() const {
    return field<std::uint32_t>(8);
  }
  // The view a click selects.
  constexpr GuestField<std::int32_t> view() const { return field<std::int32_t>(12); }
  constexpr PanelItemRect rect() const { return record<PanelItemRect>(16); }
};

// Kind 6: one bitmap.
class PanelPicture : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 28;
  using GuestRecord::GuestRecord;

  constexpr PanelItemRect rect() const { return record<PanelItemRect>(0); }
  constexpr GuestField<std::uint32_t> bitmap() const { return field<std::uint32_t>(24); }
};

// Kind 7: a frame with an icon, released or pressed.
class PanelPushButton : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 104;
  using GuestRecord::GuestRecord;

  // Pressed, waiting for its release.
  constexpr GuestField<std::uint8_t> pending() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::int32_t> time() const { return field<std::int32_t>(4); }
  // Of the frame.
  constexpr PanelItemRect rect() const { return record<PanelItemRect>(8); }
  constexpr GuestField<std::int32_t> icon_x() const { return field<std::int32_t>(24); }
  constexpr GuestField<std::int32_t> icon_y() const { return field<std::int32_t>(28); }
  constexpr GuestField<std::uint32_t> released_frame() const { return field<std::uint32_t>(72); }
  constexpr GuestField<std::uint32_t> pressed_frame() const { return field<std::uint32_t>(76); }
  constexpr GuestField<std::uint32_t> released_icon() const { return field<std::uint32_t>(96); }
  constexpr GuestField<std::uint32_t> pressed_icon() const { return field<std::uint32_t>(100); }
};

// Kind 8: one of three bitmaps, chosen by the space screens.
class PanelStatePicture : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 64;
  static constexpr std::uint32_t kStates = 3;
  using GuestRecord::GuestRecord;

  constexpr PanelItemRect rect() const { return record<PanelItemRect>(0); }
  constexpr GuestField<std::uint32_t> bitmap(std::uint32_t state) const {
    return field<std::uint32_t>(48 + 4 * state);
  }
  // 0 to 2.
  constexpr GuestField<std::int32_t> state() const { return field<std::int32_t>(60); }
};

// Kind 9: one of the two ship information panels; its two bitmaps go to
// fixed places of the screen.
class ShipInfoPanel : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 104;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> left_bitmap() const { return field<std::uint32_t>(48); }
  constexpr GuestField<std::uint32_t> right_bitmap() const { return field<std::uint32_t>(52); }
  // The ShipRecord it describes.
  constexpr GuestField<std::uint32_t> ship() const { return field<std::uint32_t>(56); }
};

// Kind 10: a lamp.
class PanelIndicator : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 28;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint8_t> on() const { return field<std::uint8_t>(0); }
  constexpr PanelItemRect rect() const { return record<PanelItemRect>(4); }
  // Its inside while off.
  constexpr GuestField<std::int32_t> colour() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::int32_t> time() const { return field<std::int32_t>(24); }
};

// Kind 11: a button of a display slot or a selection, with a label.
class PanelSlotButton : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 88;
  using GuestRecord::GuestRecord;

  // A selection button that flips on every accepted click.
  constexpr GuestField<std::uint8_t> latching() const { return field<std::uint8_t>(0); }
  constexpr GuestField<std::uint8_t> on() const { return field<std::uint8_t>(1); }
  // Game-clock time of its release, and before which clicks are refused.
  constexpr GuestField<std::int32_t> time() const { return field<std::int32_t>(4); }
  constexpr PanelItemRect rect() const { return record<PanelItemRect>(8); }
  constexpr GuestField<std::uint32_t> off_bitmap() const { return field<std::uint32_t>(56); }
  constexpr GuestField<std::uint32_t> on_bitmap() const { return field<std::uint32_t>(60); }
  // The `DisplaySlot` a display-slot button shows.
  constexpr GuestField<std::uint32_t> display_slot() const { return field<std::uint32_t>(64); }
  // The display line a selection button selects.
  constexpr GuestField<std::int32_t> selection() const { return field<std::int32_t>(68); }
  // 0: a display-slot button; non-zero: a selection button.
  constexpr GuestField<std::uint32_t> mode() const { return field<std::uint32_t>(72); }
  // A zero-ended text, 0 for none.
  constexpr GuestField<std::uint32_t> label() const { return field<std::uint32_t>(76); }
  constexpr GuestField<std::int32_t> label_x() const { return field<std::int32_t>(80); }
  constexpr GuestField<std::int32_t> label_y() const { return field<std::int32_t>(84); }
};
