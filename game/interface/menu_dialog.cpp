/*
 * Builds a pop-up column of text rows, draws and answers them, and takes it down again. Opening
 * measures a private copy of the entries, sizes the panel from it, and hangs handlers on each row,
 * on a screen-wide catcher and on the root. The modal dialog loop then sends events to those
 * handlers, and a result of 0 or more, or the close code, ends it. The handler entry carries a
 * row's text or value, so the handlers look nothing up in the menu record. Closing undoes the
 * cursor push and frees the copy.
 */
#include "game/interface/menu_dialog.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/interface/buttons.h"
#include "game/interface/modal_dialog.h"
#include "game/screen/frame_globals.h"
#include "game/shell/control_entries.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A bare control from the heap; there is no menu without it.
std::uint32_t allocate_menu_control() {
  return mem_alloc_2_or_fail(GameFn::open_menu_dialog, UiControl::kBytes);
}

// The dialog's own copy of the caller's entries.
std::uint32_t copy_menu_entries(std::uint32_t entries, std::int32_t number) {
  // Five entries take 40 bytes. With no entries the size is 0, so a null answer is no failure and
  // nothing is copied. The copy holds the text addresses, not the characters, so the caller's
  // strings must stay in place while the menu is open.
  const std::uint64_t bytes = std::uint64_t{static_cast<std::uint32_t>(number)} * MenuEntry::kBytes;
  const std::uint32_t copy = game_call<GameFn::mem_alloc_3>(static_cast<std::uint32_t>(bytes),
                                                            kNoSourceFile, kNoSourceLine);
  if (copy == 0 && bytes != 0) fail_out_of_memory(GameFn::open_menu_dialog, bytes);
  if (bytes != 0) game_call<GameFn::memcpy>(copy, entries, static_cast<std::uint32_t>(bytes));
  return copy;
}

}  // namespace

std::uint32_t open_menu_dialog(std::uint32_t dialog, std::int32_t x, std::int32_t y,
                               std::uint32_t entries, std::int32_t number) {
  game_call<GameFn::create_dialog_root>(dialog, kScreenRoot, x, y, kMenuFrameStyle);
  const UiMenuDialog menu(dialog);
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(menu.font().get());
  // Margins follow the font's measures: a unit of 16 gives 4 at each side.
  menu.left_margin().set(menu.unit().get() / 4);
  menu.right_margin().set(menu.left_margin().get());
  menu.top_margin().set(menu.line_height().get() / 4);
  menu.bottom_margin().set(menu.line_height().get() / 4);

  // A count below 1 makes a menu without rows.
  const std::int32_t count = std::max(number, 0);
  const std::uint32_t copy = copy_menu_entries(entries, count);
  menu.entries().set(copy);
  menu.entry_count().set(number);

  const std::int32_t pitch = menu.line_height().get() + menu.line_gap().get();
  // The panel call takes width and height by address, so they live in guest memory and are read
  // back after it; the rows use the values read back.
  GuestFrame size(8);
  const std::uint32_t width = size.address(), height = size.address() + 4;
  std::int32_t widest = 0, tallest = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t text = MenuEntry(copy + MenuEntry::kBytes * i).text().get();
    const auto measured = static_cast<std::int32_t>(
        game_call<GameFn::measure_text>(text, game_call<GameFn::strlen>(text)));
    widest = std::max(widest, measured);
    tallest += pitch;
  }
  wr32(width, static_cast<std::uint32_t>(widest));
  // Each row added a full pitch, so the gap after the last row is taken off: three rows of height
  // 16 and gap 2 make 54 - 2 = 52.
  wr32(height, static_cast<std::uint32_t>(tallest - menu.line_gap().get()));
  game_call<GameFn::create_dialog_panel>(dialog, width, height, kMenuFrameStyle);
  std::int32_t w = rds32(width), h = rds32(height);

  const std::int32_t screen_width = rds32(kScreenPitch), screen_height = rds32(kScreenHeight);
  const std::uint32_t outside = allocate_menu_control();
  menu.outside_press().set(outside);
  // The rectangle is relative to the dialog's corner. Reaching a full screen size both ways, it
  // covers the screen wherever the corner stands on it: at x = 200 on a 640 wide screen it spans
  // -440 to 840.
  game_call<GameFn::create_control>(outside, dialog, -screen_width, -screen_height, screen_width,
                                    screen_height, 0u);
  game_call<GameFn::control_set_layer>(outside, kMenuOutsideLayer);
  add_control_entry(outside, kMouseEventHandler, 0, GameFn::menu_cancel);

  const FrameStyle style(kMenuFrameStyle);
  const std::int32_t bl = style.left_border();
  std::int32_t row_y = style.top_border() + menu.left_margin().get();
  for (std::int32_t i = 0; i < count; ++i) {
    const MenuEntry entry(copy + MenuEntry::kBytes * i);
    const std::uint32_t row = allocate_menu_control();
    // The bottom edge is inclusive, hence the - 1: with a pitch of 18 a row from 8 ends at 25 and
    // the next starts at 26, so no line belongs to two rows.
    game_call<GameFn::create_control>(row, dialog, bl, row_y, w + bl, row_y + pitch - 1, 0u);
    add_control_entry(row, kEnterHandler, entry.text().get(), GameFn::menu_item_draw);
    add_control_entry(row, kLeaveHandler, entry.text().get(), GameFn::menu_item_draw);
    add_control_entry(row, kMouseEventHandler, entry.value().get(), GameFn::menu_item_choose);
    add_control_entry(row, kDrawHandler, entry.text().get(), GameFn::menu_item_draw);
    row_y += pitch;
  }

  // From here w and h are the outer size with borders. The rows above need the inner width, so
  // this must stay after their loop.
  w += bl + style.right_border();
  h += style.top_border() + style.bottom_border();
  // With w = 100 on a 640 wide screen, x = 600 becomes 540, and the inclusive right edge set below
  // is 639.
  if (x + w >= screen_width) x = screen_width - w;
  if (y + h >= screen_height) y = screen_height - h;
  menu.place_x0().set(static_cast<std::int16_t>(x));
  menu.place_y0().set(static_cast<std::int16_t>(y));
  menu.place_x1().set(static_cast<std::int16_t>(x + w - 1));
  menu.place_y1().set(static_cast<std::int16_t>(y + h - 1));
  menu.add_flags(kControlRedrawMoved);
  add_control_entry(dialog, kKeyHandler, 0, GameFn::menu_cancel);

  // The next pass sees the pointer as moved and highlights the row under it.
  const MouseInput current(kCurrentMouseInput);
  current.x().set(-1);
  current.y().set(-1);
  game_call<GameFn::push_pop_cursor>(kCursorPush);
  game_call<GameFn::restore_text_state>();
  return dialog;
}

std::uint32_t close_menu_dialog(std::uint32_t dialog) {
  const UiMenuDialog menu(dialog);
  game_call<GameFn::push_pop_cursor>(kCursorPop);
  // The catcher is destroyed before the root it hangs on, and the address that destroy_control
  // answers is the one released.
  if (const std::uint32_t outside = menu.outside_press().get(); outside != 0)
    game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(outside));
  game_call<GameFn::mem_release>(menu.entries().get());
  return game_call<GameFn::close_dialog_root>(dialog);
}

std::int32_t menu_item_draw(std::uint32_t row, std::uint32_t entry, std::uint32_t) {
  const UiControl control(row);
  const UiDialog menu(game_call<GameFn::control_get_parent>(row));
  game_call<GameFn::save_text_state>();
  const std::uint8_t kind = UiHandler(entry).kind().get();
  // Entering and leaving decide the look by themselves; a plain redraw goes by the hover flag. The
  // highlight font is the one numbered right after the menu's font.
  const std::int32_t highlight = kind == kEnterHandler   ? 1
                                 : kind == kLeaveHandler ? 0
                                                         : (control.has(kControlHover) ? 1 : 0);
  game_call<GameFn::select_font>(menu.font().get() + highlight);
  game_call<GameFn::draw_text>(control.left().get() + menu.unit().get() / 2, control.top().get(),
                               UiHandler(entry).caller_value().get());
  game_call<GameFn::mark_rect_dirty>(control.left().get(), control.top().get(),
                                     control.right().get(), control.bottom().get());
  game_call<GameFn::restore_text_state>();
  return kEventPassesOn;
}

std::int32_t menu_item_choose(std::uint32_t, std::uint32_t entry, std::uint32_t event) {
  // The dialog loop turns Enter into a click with no buttons set. No release would follow that, so
  // waiting here would hang; it goes straight to the value.
  if (MouseInput(event).buttons().get() != 0) {
    const MouseInput current(kCurrentMouseInput);
    // Nothing else runs during this wait, so it reads the mouse and keeps the sound serviced
    // itself. Clearing the count afterwards keeps the release from reaching whatever handles input
    // next.
    while (current.left_releases().get() == 0) {
      game_call<GameFn::mouse_input_read>(kCurrentMouseInput);
      game_call<GameFn::sound_service>();
    }
    current.left_releases().set(0);
  }
  return static_cast<std::int32_t>(UiHandler(entry).caller_value().get());
}

std::int32_t menu_cancel(std::uint32_t, std::uint32_t entry, std::uint32_t event) {
  // The same handler serves the root's keys and the catcher's presses, told apart by the entry's
  // kind. For a key the event's first word is the code. Enter is consumed here too, but the loop
  // then sends its click, which chooses the row under the pointer.
  if (UiHandler(entry).kind().get() == kKeyHandler)
    return rds32(event) == kMenuEscapeKey ? kEventClose : kEventConsumed;
  return kEventClose;
}
