// The common part of every standard dialog: the root control on top of the
// others, its layout defaults and opening time, the framed panel with its
// four border strips by which the user drags the dialog, and the frame's
// drawing from the pieces of the interface bundle.
#pragma once

#include <cstdint>

#include "game/records/ui_control.h"

// `UiDialog` (132 bytes, the caller's memory; each dialog kind appends its
// own fields).
class UiDialog : public UiControl {
 public:
  static constexpr std::uint32_t kDialogBytes = 132;
  using UiControl::UiControl;

  // The ids of the two entries a border drag adds to the screen root.
  constexpr GuestField<std::uint32_t> drag_move_id() const { return field<std::uint32_t>(56); }
  constexpr GuestField<std::uint32_t> drag_end_id() const { return field<std::uint32_t>(60); }
  // The press that started the drag (-1 before any), and the drag's offset.
  constexpr GuestField<std::int32_t> press_x() const { return field<std::int32_t>(64); }
  constexpr GuestField<std::int32_t> press_y() const { return field<std::int32_t>(68); }
  constexpr GuestField<std::int32_t> drag_dx() const { return field<std::int32_t>(72); }
  constexpr GuestField<std::int32_t> drag_dy() const { return field<std::int32_t>(76); }
  constexpr GuestField<std::uint32_t> style() const { return field<std::uint32_t>(80); }
  constexpr GuestField<std::int32_t> font() const { return field<std::int32_t>(88); }
  constexpr GuestField<std::int32_t> unit() const { return field<std::int32_t>(92); }
  constexpr GuestField<std::int32_t> line_height() const { return field<std::int32_t>(96); }
  constexpr GuestField<std::int32_t> top_margin() const { return field<std::int32_t>(100); }
  constexpr GuestField<std::int32_t> bottom_margin() const { return field<std::int32_t>(104); }
  constexpr GuestField<std::int32_t> left_margin() const { return field<std::int32_t>(108); }
  constexpr GuestField<std::int32_t> right_margin() const { return field<std::int32_t>(112); }
  constexpr GuestField<std::int32_t> line_gap() const { return field<std::int32_t>(116); }
  // Words added to the outline's left, top, right and bottom edges when a
  // drag keeps it on the screen.
  constexpr GuestField<std::int16_t> limit_left() const { return field<std::int16_t>(120); }
  constexpr GuestField<std::int16_t> limit_top() const { return field<std::int16_t>(122); }
  constexpr GuestField<std::int16_t> limit_right() const { return field<std::int16_t>(124); }
  constexpr GuestField<std::int16_t> limit_bottom() const { return field<std::int16_t>(126); }
  // The game clock when the root was created.
  constexpr GuestField<std::uint32_t> opened_at() const { return field<std::uint32_t>(128); }

  // The placement words, relative to the parent.
  constexpr GuestField<std::int16_t> place_x0() const { return field<std::int16_t>(24); }
  constexpr GuestField<std::int16_t> place_y0() const { return field<std::int16_t>(26); }
  constexpr GuestField<std::int16_t> place_x1() const { return field<std::int16_t>(28); }
  constexpr GuestField<std::int16_t> place_y1() const { return field<std::int16_t>(30); }
};

// `FrameStyle` (24 bytes): eight pieces {bundle item, width, height} of
// signed bytes: the four corners (top-left, top-right, bottom-left,
// bottom-right), then the top, bottom, left and right edge tiles.
class FrameStyle : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 24;
  enum Piece : std::uint32_t {
    kTopLeft,
    kTopRight,
    kBottomLeft,
    kBottomRight,
    kTopEdge,
    kBottomEdge,
    kLeftEdge,
    kRightEdge
  };
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int8_t> item(Piece p) const { return field<std::int8_t>(3 * p); }
  constexpr GuestField<std::int8_t> width(Piece p) const { return field<std::int8_t>(3 * p + 1); }
  constexpr GuestField<std::int8_t> height(Piece p) const { return field<std::int8_t>(3 * p + 2); }

  // The tile steps and the border sizes.
  std::int32_t tile_width() const { return width(kTopEdge).get(); }
  std::int32_t tile_height() const { return height(kLeftEdge).get(); }
  std::int32_t top_border() const { return height(kTopEdge).get(); }
  std::int32_t bottom_border() const { return height(kBottomEdge).get(); }
  std::int32_t left_border() const { return width(kLeftEdge).get(); }
  std::int32_t right_border() const { return width(kRightEdge).get(); }
};

// The game's two frame styles: that of the conversation window, the choice
// list, the message box and the list dialog, and that of the menu dialog.
inline constexpr std::uint32_t kDialogFrameStyle = 0x502F1C;
inline constexpr std::uint32_t kMenuFrameStyle = 0x502F34;

// The inner area of a panel is filled with this colour.
inline constexpr std::uint8_t kDialogPanelColour = 0x80;
// Redraw and mark dirty, paint the background back, the area changed.
inline constexpr std::uint32_t kControlRedrawMoved = kControlRedraw | kControlErase | kControlMoved;

// Clears the root's opaque bit and invalidates its area, so that what lies
// behind the dialog is drawn again.
void invalidate_behind_dialog(const UiDialog& root);

// Game functions (arguments and results as the guest sees them).

// Makes the root at the single point (x, y) with the layout defaults, the
// style and the opening time; answers the dialog.
std::uint32_t create_dialog_root(std::uint32_t dialog, std::uint32_t parent, std::int32_t x,
                                 std::int32_t y, std::uint32_t style);
// Turns the content size in *width and *height into the panel's inner size
// (margins added, rounded up to whole tiles), gives the root its frame and
// lays the four border strips over the frame.
void create_dialog_panel(std::uint32_t dialog, std::uint32_t width, std::uint32_t height,
                         std::uint32_t style);
// Takes the dialog down and sets the game clock back to its opening time;
// answers the dialog.
std::uint32_t close_dialog_root(std::uint32_t dialog);
// The root's draw handler: the inner area and the frame; answers -1.
std::int32_t draw_dialog_frame(std::uint32_t root, std::uint32_t entry, std::uint32_t event);

// The border drag: the strips' press handler, then the pointer-moved and the
// release entries on the screen root; each answers -2.
std::int32_t dialog_drag_start(std::uint32_t strip, std::uint32_t entry, std::uint32_t event);
std::int32_t dialog_drag_move(std::uint32_t screen_root, std::uint32_t entry, std::uint32_t event);
std::int32_t dialog_drag_end(std::uint32_t screen_root, std::uint32_t entry, std::uint32_t event);
