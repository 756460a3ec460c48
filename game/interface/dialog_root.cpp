/*
 * Builds, draws and takes down the root control and framed panel of a standard dialog.
 * create_dialog_root writes the layout defaults and the opening time; margins have to be in the
 * record before create_dialog_panel, which reads them to turn a content size into whole tiles and
 * then attaches the draw handler and the drag strips. Redraws go through draw_dialog_frame, which
 * works from the outline and style stored in the root. close_dialog_root uses the stored opening
 * time to take the time the dialog was open out of the game clock.
 */
#include "game/interface/dialog_root.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/interface/modal_dialog.h"
#include "game/interface/numbered_texts.h"
#include "game/records/game_clock.h"
#include "game/screen/frame_globals.h"
#include "game/shell/control_entries.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

// The defaults of a new dialog: font, horizontal unit and line height.
constexpr std::int32_t kDialogDefaultFont = 2;
constexpr std::int32_t kDialogDefaultUnit = 8;
constexpr std::int32_t kDialogDefaultLineHeight = 16;
constexpr std::uint32_t kDialogKeepsBackground = 1;
// The key colour of the frame pieces.
constexpr std::uint32_t kFramePieceKeyColour = 13;
// The dirty flags and the include-behind switch of the dialog's
// invalidation.
constexpr std::uint32_t kDialogInvalidateFlags = kControlRedraw;
constexpr std::uint32_t kDialogInvalidateBehind = 1;

// The size with the margins, rounded up to whole tiles, as the guest's
// signed 32-bit division does it; a zero step (or the one quotient that does
// not fit) is the machine's divide error.
std::int32_t round_to_tiles(std::int32_t size, std::int32_t margins, std::int32_t step) {
  // The sum is made in unsigned words so that it wraps as the guest's does; signed overflow is
  // undefined in C++. Size 300, margins 40 and step 16 give a total of 355, then 355 / 16 = 22 and
  // the answer 352. A sum of exactly 352 stays 352.
  const auto total = static_cast<std::int32_t>(static_cast<std::uint32_t>(size) +
                                               static_cast<std::uint32_t>(margins) +
                                               static_cast<std::uint32_t>(step) - 1u);
  // Both cases are undefined in C++, so they are caught before the division. The error is reported
  // at create_dialog_panel because both calls come from there.
  if (step == 0 || (total == INT32_MIN && step == -1))
    rt_fail_divide_error(guest_address_of(GameFn::create_dialog_panel));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(step) *
                                   static_cast<std::uint32_t>(total / step));
}

// Draws one frame piece centred on (x, y).
void draw_frame_piece(const FrameStyle& style, FrameStyle::Piece piece, std::int32_t x,
                      std::int32_t y) {
  const std::uint32_t bitmap = game_call<GameFn::get_bundle_item>(
      NumberedTexts::interface_bundle.get(), static_cast<std::int32_t>(style.item(piece).get()));
  game_call<GameFn::draw_picture_clipped>(x, y, bitmap);
}

}  // namespace

void invalidate_behind_dialog(const UiDialog& root) {
  // Cleared before the invalidation, so that the root no longer counts as covering its area when
  // the controls behind it are included. The bit is not set again here.
  root.clear_flags(kControlOpaque);
  game_call<GameFn::invalidate_control>(root.address(), kDialogInvalidateFlags,
                                        root.absolute_rectangle(), kDialogInvalidateBehind);
}

std::uint32_t create_dialog_root(std::uint32_t dialog, std::uint32_t parent, std::int32_t x,
                                 std::int32_t y, std::uint32_t style) {
  game_call<GameFn::create_control>(dialog, parent, x, y, x, y, kDialogKeepsBackground);
  const UiDialog root(dialog);
  root.font().set(kDialogDefaultFont);
  root.unit().set(kDialogDefaultUnit);
  root.line_height().set(kDialogDefaultLineHeight);
  root.top_margin().set(0);
  root.bottom_margin().set(0);
  root.left_margin().set(0);
  root.right_margin().set(0);
  root.press_x().set(-1);
  root.press_y().set(-1);
  // 16 / 4 gives a gap of 4. It is worked out once: a dialog that changes its line height later
  // has to set the gap as well.
  root.line_gap().set(root.line_height().get() / 4);
  // The limits are 16-bit words, so x and y are cut to that range. These values last only until
  // create_dialog_panel sets all four to 0.
  root.limit_left().set(static_cast<std::int16_t>(x));
  root.limit_top().set(static_cast<std::int16_t>(y));
  root.limit_right().set(static_cast<std::int16_t>(x));
  root.limit_bottom().set(static_cast<std::int16_t>(y));
  root.style().set(style);
  game_call<GameFn::control_set_layer>(dialog, kDialogRootLayer);
  root.add_flags(kDialogRootFlags);
  root.opened_at().set(rd32(kGameClock));
  return dialog;
}

// Both sizes are read and written back through guest pointers, so the caller's content size is
// lost. The borders and tile steps come from style_address, while draw_dialog_frame uses the style
// stored in the root; the two have to agree, or the strips will not lie over the drawn border.
void create_dialog_panel(std::uint32_t dialog, std::uint32_t width_pointer,
                         std::uint32_t height_pointer, std::uint32_t style_address) {
  const UiDialog root(dialog);
  const FrameStyle style(style_address);
  const std::int32_t w =
      round_to_tiles(rds32(width_pointer), root.left_margin().get() + root.right_margin().get(),
                     style.tile_width());
  wr32(width_pointer, static_cast<std::uint32_t>(w));
  const std::int32_t h =
      round_to_tiles(rds32(height_pointer), root.top_margin().get() + root.bottom_margin().get(),
                     style.tile_height());
  wr32(height_pointer, static_cast<std::uint32_t>(h));

  add_control_entry(dialog, kDrawHandler, 0, GameFn::draw_dialog_frame);

  const std::int32_t bl = style.left_border(), bt = style.top_border();
  const std::int32_t outer_right = bl + w + style.right_border() - 1;
  const std::int32_t outer_bottom = bt + h + style.bottom_border() - 1;
  // Left, top, bottom and right strip, with inclusive corners relative to the dialog; they overlap
  // at the frame's corners. With borders of 8 and w = 64 the outer right edge is 8 + 64 + 8 - 1 =
  // 79, the left strip covers columns 0 to 7 and the right one 71 to 79.
  const struct {
    std::int32_t x0, y0, x1, y1;
  } strips[] = {{0, 0, bl - 1, outer_bottom},
                {0, 0, outer_right, bt - 1},
                {0, bt + h - 1, outer_right, outer_bottom},
                {bl + w - 1, 0, outer_right, outer_bottom}};
  for (const auto& s : strips) {
    const std::uint32_t strip = mem_alloc_2_or_fail(GameFn::create_dialog_panel, UiControl::kBytes);
    game_call<GameFn::create_control>(strip, dialog, s.x0, s.y0, s.x1, s.y1, 0u);
    // The entry carries the dialog's address, because the press arrives at the strip and the drag
    // has to move the dialog.
    add_control_entry(strip, kMouseEventHandler, dialog, GameFn::dialog_drag_start);
  }

  // A dialog that needs its own drag limit has to set it after this call, as add_portrait_box does
  // with the left one.
  root.limit_left().set(0);
  root.limit_top().set(0);
  root.limit_right().set(0);
  root.limit_bottom().set(0);
  // Only the top is tested, but a negative top sets both placement words to 0.
  if (root.place_y0().get() < 0) {
    root.place_x0().set(0);
    root.place_y0().set(0);
  }
}

std::uint32_t close_dialog_root(std::uint32_t dialog) {
  const UiDialog root(dialog);
  invalidate_behind_dialog(root);
  // Has to be taken before the clock is set back, or it would be 0. Opened at 5000 and closed at
  // 8000, the dialog leaves the clock at 5000 and an elapsed time of 3000.
  const std::uint32_t elapsed = rd32(kGameClock) - root.opened_at().get();
  wr32(kGameClock, root.opened_at().get());
  // Discards the characters still waiting, so that keys typed at the dialog are not read by
  // whatever runs next.
  while (game_call<GameFn::key_poll_char>() != 0) {
  }
  game_call<GameFn::sprites_shift_timers>(kDialogScene, elapsed);
  return game_call<GameFn::destroy_control>(dialog);
}

std::int32_t draw_dialog_frame(std::uint32_t dialog, std::uint32_t, std::uint32_t) {
  const UiDialog root(dialog);
  const FrameStyle style(root.style().get());
  const std::int32_t x0 = root.left().get(), y0 = root.top().get();
  const std::int32_t x1 = root.right().get(), y1 = root.bottom().get();
  const std::int32_t bl = style.left_border(), bt = style.top_border();
  const std::int32_t br = style.right_border(), bb = style.bottom_border();
  const std::int32_t tw = style.tile_width(), th = style.tile_height();

  // The fill does not clip: a dialog that reaches past the screen's edges
  // would wrap into the neighbouring rows or write outside the frame.
  const std::int32_t fill_x0 = std::max(x0 + bl, 0), fill_y0 = std::max(y0 + bt, 0);
  // The outline's right and bottom edges are inclusive, hence the last column and row here. A
  // dialog wholly outside the screen leaves an empty range, which the test below skips.
  const std::int32_t fill_x1 = std::min(x1 - br, rds32(kScreenPitch) - 1);
  const std::int32_t fill_y1 = std::min(y1 - bb, rds32(kScreenHeight) - 1);
  if (fill_x0 <= fill_x1 && fill_y0 <= fill_y1)
    game_call<GameFn::fill_screen_rect>(fill_x0, fill_y0, fill_x1, fill_y1,
                                        std::uint32_t{kDialogPanelColour});
  game_call<GameFn::set_blit_key_colour>(kFramePieceKeyColour);
  // A step of 0 or less would never leave the loop; the guest would spin.
  if (tw > 0)
    for (std::int32_t x = x0 + bl + tw / 2; x <= x1 + 1 - br - tw / 2; x += tw) {
      // Pieces are placed by their centres. With x0 = 100, borders of 8, tw = 16 and an inner
      // width of 48, x1 is 163 and the centres are 116, 132 and 148, the last being the loop's
      // bound. The tiles fill the edge exactly because create_dialog_panel rounded the width to
      // whole tiles.
      draw_frame_piece(style, FrameStyle::kTopEdge, x, y0 + bt / 2);
      draw_frame_piece(style, FrameStyle::kBottomEdge, x, y1 + 1 - bb / 2);
    }
  if (th > 0)
    for (std::int32_t y = y0 + bt + th / 2; y <= y1 + 1 - bb - th / 2; y += th) {
      draw_frame_piece(style, FrameStyle::kLeftEdge, x0 + bl / 2, y);
      draw_frame_piece(style, FrameStyle::kRightEdge, x1 + 1 - br / 2, y);
    }
  // Corners use their own piece sizes, not the border sizes, and come after the edges so that they
  // cover any edge tile they overlap.
  const auto corner = [&](FrameStyle::Piece piece, bool right, bool bottom) {
    const std::int32_t cw = style.width(piece).get(), ch = style.height(piece).get();
    draw_frame_piece(style, piece, right ? x1 + 1 - cw / 2 : x0 + cw / 2,
                     bottom ? y1 - ch / 2 : y0 + ch / 2);
  };
  corner(FrameStyle::kTopLeft, false, false);
  corner(FrameStyle::kTopRight, true, false);
  corner(FrameStyle::kBottomLeft, false, true);
  corner(FrameStyle::kBottomRight, true, true);
  game_call<GameFn::mark_rect_dirty>(x0, y0, x1, y1);
  return kEventPassesOn;
}
