/*
 * Shows a scrolling list of answers to pick from, either in a framed dialog sized to the text or
 * in a fixed screen area set beforehand. Opening wraps the texts, builds the scroll buttons and
 * the list control, and places the dialog. Drawing walks the wrapped lines from the first visible
 * one and rebuilds a hit area for each answer shown; pointer and scroll events change the
 * highlight or the first line and cause a redraw. The list owns its wrapped lines and their array
 * until it is closed, which also undoes the cursor push of the opening.
 */
#include "game/interface/choice_list.h"

#include <algorithm>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/debug/mouse_input.h"
#include "game/interface/buttons.h"
#include "game/interface/dialog_text_panel.h"
#include "game/interface/modal_dialog.h"
#include "game/interface/numbered_texts.h"
#include "game/records/ui_control.h"
#include "game/shell/control_entries.h"
#include "game/shell/memory.h"
#include "game/shell/menu_control_parts.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

// The right margin keeps this much room for the scroll buttons beyond the
// dialog's unit.
constexpr std::int32_t kChoiceButtonRoom = 29;
// The content is at most this tall (cut to whole line steps), and the list
// keeps this far off the screen's right edge.
constexpr std::int32_t kChoiceTallestContent = 250;
constexpr std::int32_t kChoiceRightGap = 30;
// The top and bottom margins of the fixed layout, and what its height gives
// up for them.
constexpr std::int32_t kFixedChoiceMargin = 5;
// The scroll buttons reach this far either side of their centre point and
// the down button this far below it.
constexpr std::int32_t kScrollButtonHalfWidth = 29;
constexpr std::int32_t kScrollButtonHeight = 29;
// The first of the three pictures (normal, pressed, inactive) of each
// scroll button in the interface bundle, framed and in the fixed layout.
constexpr std::int32_t kUpButtonItem = 11, kDownButtonItem = 14;
constexpr std::int32_t kFixedUpButtonItem = 25, kFixedDownButtonItem = 28;
// Both buttons start disabled; each list draw then decides from the scroll position which of them
// can be used.
constexpr std::uint32_t kScrollButtonFlags =
    kControlOpaque | kControlDisabled | kControlKeepsBackground;
constexpr std::uint32_t kFramedListFlags = kControlOpaque | kControlLayerGuard;
constexpr std::uint32_t kFixedListFlags = kControlLayerGuard;
// The drag limit that keeps the buttons beside the right border on the
// screen.
constexpr std::int16_t kChoiceDragLimitRight = 29;
constexpr std::uint8_t kChoiceBackgroundColour = 128;
constexpr std::int32_t kChoiceBackspace = 8;

bool fixed_layout() { return ChoiceListSettings::layout_x0.get() != -1; }

// The wrapped lines of answer i (0 past the last), and its line j (0 past
// its last).
std::uint32_t answer_lines(const ChoiceList& list, std::int32_t i) {
  // The array ends in a 0 at index `answer_count`, so i may go one past the last answer but no
  // further.
  return rd32(list.answers().get() + 4 * static_cast<std::uint32_t>(i));
}
std::uint32_t answer_line(const ChoiceList& list, std::int32_t i, std::int32_t j) {
  const std::uint32_t lines = answer_lines(list, i);
  return lines == 0 ? 0 : rd32(lines + 4 * static_cast<std::uint32_t>(j));
}
std::int32_t line_count(std::uint32_t lines) {
  std::int32_t count = 0;
  while (rd32(lines + 4 * static_cast<std::uint32_t>(count)) != 0) ++count;
  return count;
}

// Room for the answers and the closing 0, with a negative count taken as none: 3 answers need 16
// bytes. The size is worked out in 64 bits because a count of 0x3FFFFFFF needs 2^32 bytes, which
// in 32 bits would wrap to 0; such a size fails as out of memory.
std::uint32_t allocate_answer_array(std::int32_t count) {
  const std::uint64_t bytes = (std::uint64_t(std::max(count, 0)) + 1) * 4;
  const std::uint32_t array =
      bytes > UINT32_MAX ? 0
                         : game_call<GameFn::mem_alloc_3>(static_cast<std::uint32_t>(bytes),
                                                          kNoSourceFile, kNoSourceLine);
  if (array == 0) fail_out_of_memory(GameFn::open_choice_list, bytes);
  return array;
}

// Wraps every answer to the width into the list's array.
void wrap_answers(const ChoiceList& list, std::uint32_t texts, std::int32_t width) {
  // Each answer's lines are a 0-ended array that belongs to the list until `close_choice_list`
  // frees it.
  for (std::int32_t i = 0; i < list.answer_count().get(); ++i)
    wr32(list.answers().get() + 4 * static_cast<std::uint32_t>(i),
         game_call<GameFn::wrap_text_lines>(rd32(texts + 4 * static_cast<std::uint32_t>(i)),
                                            static_cast<std::int16_t>(list.unit().get()), width));
}

// The widest line and the answers' height: a line step for every line, the
// step between two answers after every answer but the last, less one gap.
TextExtent measure_answers(const ChoiceList& list) {
  // With a line height of 12 and a gap of 4 the line step is 16 and the answer step 14, so an
  // answer of two lines and one of a single line measure 32 + 14 + 16 - 4 = 58.
  const std::int32_t line_step = list.line_height().get() + list.line_gap().get();
  const std::int32_t answer_step = list.line_height().get() * 3 / 2 - list.line_gap().get();
  TextExtent extent{0, 0};
  for (std::int32_t i = 0; i < list.answer_count().get(); ++i) {
    if (i > 0) extent.height += answer_step;
    for (std::int32_t j = 0;; ++j) {
      const std::uint32_t line = answer_line(list, i, j);
      if (line == 0) break;
      extent.width =
          std::max(extent.width, static_cast<std::int32_t>(game_call<GameFn::measure_text>(
                                     line, game_call<GameFn::strlen>(line))));
      extent.height += line_step;
    }
  }
  extent.height -= list.line_gap().get();
  return extent;
}

// Cuts a height above the tallest content to whole line steps; a step of 0
// is the machine's divide error.
std::int32_t cap_content_height(const ChoiceList& list, std::int32_t height) {
  // A height up to 250 is kept as it is, even if it is no multiple of the step. Above that, a line
  // step of 16 gives 15 whole steps, 240.
  if (height <= kChoiceTallestContent) return height;
  const std::int32_t step = list.line_height().get() + list.line_gap().get();
  if (step == 0) rt_fail_divide_error(guest_address_of(GameFn::open_choice_list));
  return kChoiceTallestContent / step * step;
}

// A scroll button centred on (cx, cy) relative to the list: the up button
// above the point, the down button below it.
std::uint32_t make_scroll_button(const ChoiceList& list, std::int32_t cx, std::int32_t cy,
                                 bool down, std::int32_t first_item, GameFn callback) {
  const std::uint32_t button = mem_alloc_2_or_fail(GameFn::open_choice_list, kButtonBytes);
  // The two buttons share the point without overlapping: for cy 100 the up button spans 71 to 100
  // and the down button 101 to 130.
  const std::int32_t top = down ? cy + 1 : cy - kScrollButtonHeight;
  const std::int32_t bottom = down ? cy + kScrollButtonHeight + 1 : cy;
  const std::uint32_t bundle = NumberedTexts::interface_bundle.get();
  const std::uint32_t normal = game_call<GameFn::get_bundle_item>(bundle, first_item);
  const std::uint32_t pressed = game_call<GameFn::get_bundle_item>(bundle, first_item + 1);
  const std::uint32_t inactive = game_call<GameFn::get_bundle_item>(bundle, first_item + 2);
  // The list is the button's parent, which is how the scroll callbacks find it again.
  game_call<GameFn::create_button>(button, list.address(), cx - kScrollButtonHalfWidth, top,
                                   cx + kScrollButtonHalfWidth, bottom, normal, pressed, inactive,
                                   guest_address_of(callback));
  UiControl(button).add_flags(kScrollButtonFlags);
  return button;
}

void make_scroll_buttons(const ChoiceList& list, std::int32_t cx, std::int32_t cy, bool fixed) {
  list.up_button().set(make_scroll_button(list, cx, cy, false,
                                          fixed ? kFixedUpButtonItem : kUpButtonItem,
                                          GameFn::choice_list_scroll_up));
  list.down_button().set(make_scroll_button(list, cx, cy, true,
                                            fixed ? kFixedDownButtonItem : kDownButtonItem,
                                            GameFn::choice_list_scroll_down));
}

// The answer's hit area over rows top to bottom of the list control; the
// highlighted answer's area starts with the pointer over it, as the
// pointer-entered event that highlighted it left the area it replaces.
void make_hit_area(const ChoiceList& list, const UiDialog& control, std::int32_t answer,
                   std::int32_t left, std::int32_t top, std::int32_t bottom) {
  // The area is a child of the list control and lasts until the next draw destroys it. Its three
  // entries all carry the answer's index.
  const std::uint32_t area = allocate_dialog_control(GameFn::choice_list_draw);
  game_call<GameFn::create_control>(area, control.address(), left, top,
                                    control.place_x1().get() - list.right_margin().get(), bottom,
                                    0u);
  UiControl(area).add_flags(kControlOpaque |
                            (answer == list.highlighted().get() ? kControlHover : 0u));
  const auto value = static_cast<std::uint32_t>(answer);
  add_control_entry(area, kLeaveHandler, value, GameFn::choice_list_pointer_leave);
  add_control_entry(area, kEnterHandler, value, GameFn::choice_list_pointer_enter);
  add_control_entry(area, kMouseEventHandler, value, GameFn::menu_item_choose);
}

void redraw_after_scroll(std::uint32_t button) {
  play_menu_click(kOptionClick);
  const UiControl dialog(game_call<GameFn::control_get_parent>(button));
  dialog.add_flags(kControlRedraw);
  game_call<GameFn::invalidate_control>(dialog.address(), kControlRedraw,
                                        dialog.absolute_rectangle(), 0);
}

}  // namespace

// Takes effect at the next opening. The values are cut to signed 16 bits, so 0xFFFFFFFF for `x0`
// becomes -1 and brings the framed dialog back. `x1` and `y1` are the last column and row inside
// the area.
void set_choice_list_layout(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                            std::uint32_t button_x, std::uint32_t button_y) {
  ChoiceListSettings::layout_x0.set(static_cast<std::int16_t>(x0));
  ChoiceListSettings::layout_y0.set(static_cast<std::int16_t>(y0));
  ChoiceListSettings::layout_x1.set(static_cast<std::int16_t>(x1));
  ChoiceListSettings::layout_y1.set(static_cast<std::int16_t>(y1));
  ChoiceListSettings::layout_button_x.set(static_cast<std::int16_t>(button_x));
  ChoiceListSettings::layout_button_y.set(static_cast<std::int16_t>(button_y));
}

std::uint32_t open_choice_list(std::uint32_t record, std::int32_t x, std::int32_t y,
                               std::uint32_t texts, std::int32_t count) {
  const ChoiceList list(
      game_call<GameFn::create_dialog_root>(record, kScreenRoot, x, y, kDialogFrameStyle));
  // A position kept from an earlier list takes the place of the caller's; the fixed layout below
  // overrides both.
  if (ChoiceListSettings::remembered_x.get() != -1) {
    x = ChoiceListSettings::remembered_x.get();
    y = ChoiceListSettings::remembered_y.get();
  }
  game_call<GameFn::save_text_state>();
  // The list's font must be selected before the answers are wrapped and measured; the caller's
  // text state comes back at the end.
  game_call<GameFn::select_font>(list.font().get());
  list.left_margin().set(list.unit().get());
  list.right_margin().set(list.unit().get() + kChoiceButtonRoom);
  list.top_margin().set(list.line_height().get());
  list.bottom_margin().set(list.line_height().get() * 3 / 4);
  list.line_gap().set(list.line_height().get() / 3);
  list.highlighted().set(-1);

  const std::uint32_t answers = allocate_answer_array(count);
  list.answers().set(answers);
  wr32(answers + 4 * static_cast<std::uint32_t>(std::max(count, 0)), 0);
  list.first_line().set(0);
  list.first_answer().set(0);
  list.answer_count().set(count);
  add_control_entry(list.address(), kKeyHandler, 0, GameFn::choice_list_key);

  const bool fixed = fixed_layout();
  const FrameStyle style(fixed ? kFixedChoiceListStyle : kDialogFrameStyle);
  const std::int32_t bl = style.left_border(), bt = style.top_border();
  std::int32_t width = 0, height = 0;
  if (!fixed) {
    // The text comes first here: its measured size, cut to the tallest content, decides the panel,
    // and the inner size that comes back is used for the control and the buttons.
    wrap_answers(list, texts, kDialogWrapWidth);
    const TextExtent extent = measure_answers(list);
    const auto [inner_width, inner_height] =
        make_text_panel(list, {extent.width, cap_content_height(list, extent.height)});
    width = inner_width;
    height = inner_height;
    list.limit_right().set(kChoiceDragLimitRight);
    make_scroll_buttons(list, bl + width + style.right_border() / 2,
                        (bt + height + style.bottom_border()) / 2, false);
  } else {
    x = ChoiceListSettings::layout_x0.get();
    y = ChoiceListSettings::layout_y0.get();
    // Both corners belong to the area, hence the 1: columns 100 to 299 are 200 wide.
    width = ChoiceListSettings::layout_x1.get() + 1 - x;
    height = ChoiceListSettings::layout_y1.get() - y + 1;
    wrap_answers(list, texts, width);
    list.top_margin().set(kFixedChoiceMargin);
    list.bottom_margin().set(kFixedChoiceMargin);
    height -= kFixedChoiceMargin;
    list.right_margin().set(list.unit().get());
    add_control_entry(list.address(), kDrawHandler, 0, GameFn::choice_list_fill);
    list.limit_left().set(0);
    list.limit_top().set(0);
    list.limit_right().set(0);
    list.limit_bottom().set(0);
    // The layout gives the button point in screen coordinates, while the buttons are placed
    // relative to the list.
    make_scroll_buttons(list, ChoiceListSettings::layout_button_x.get() - x,
                        ChoiceListSettings::layout_button_y.get() - y, true);
  }

  const std::uint32_t control = allocate_dialog_control(GameFn::open_choice_list);
  game_call<GameFn::create_control>(control, list.address(), bl, bt, bl + width, bt + height, 0u);
  list.list().set(control);
  UiControl(control).add_flags(fixed ? kFixedListFlags : kFramedListFlags);
  add_control_entry(control, kDrawHandler, list.address(), GameFn::choice_list_draw);

  place_dialog_on_screen(list, x, y, width + bl + style.right_border(),
                         height + bt + style.bottom_border(), kChoiceRightGap);
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::push_pop_cursor>(kCursorPush);
  // The next pass sees the pointer move and highlights the answer under it.
  MouseInput(kCurrentMouseInput).x().set(-1);
  MouseInput(kCurrentMouseInput).y().set(-1);
  return list.address();
}

// `highlight` is 0 to keep the highlighted answer, or the address of a word with the new one, -1
// for none.
std::int32_t choice_list_draw(std::uint32_t list_control, std::uint32_t, std::uint32_t highlight) {
  const UiDialog control(list_control);
  const ChoiceList list(game_call<GameFn::control_get_parent>(list_control));
  // Must be read before the hit areas go: on a pointer-entered event the address lies in an entry
  // of one of them.
  if (highlight != 0) list.highlighted().set(rds32(highlight));
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(list.font().get());
  // Every child of the list control is destroyed here, so nothing but hit areas may be placed
  // under it.
  while (const std::uint32_t area = game_call<GameFn::control_get_last_child>(list_control))
    game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(area));

  const std::int32_t line_height = list.line_height().get();
  // A line has room only if it starts above this row; the line height is taken off so that its
  // whole height still fits over the bottom margin.
  const std::int32_t limit = control.place_y1().get() - line_height - list.bottom_margin().get() -
                             FrameStyle(kDialogFrameStyle).bottom_border();
  const bool single = list.answer_count().get() == 1;
  const std::int32_t x = list.left_margin().get();
  std::int32_t y = list.top_margin().get(), top = y;
  std::int32_t i = list.first_answer().get(), j = list.first_line().get();
  // Whether the line that ended the walk was the end of the last answer.
  bool all_shown = answer_lines(list, i) == 0;
  while (!all_shown) {
    const bool room = y < limit;
    std::uint32_t line = answer_line(list, i, j);
    if (!room || line == 0) {
      // The rows up to here go to this answer and the blank space that follows to the next one, so
      // the areas touch. With a line height of 12, a gap of 4 and a top margin of 12, a two-line
      // answer covers rows 12 to 43; the next area starts at 44 and its text at 56.
      make_hit_area(list, control, i, x, top, y - 1);
      top = y;
      y += line_height;
      j = 0;
      ++i;
      if (answer_lines(list, i) == 0) {
        // The walk leaves the last answer for one of two reasons: its lines ran out, or the room
        // did. Only the first means that there is nothing to scroll down to.
        all_shown = line == 0;
        break;
      }
      line = answer_line(list, i, 0);
      if (!room) break;
    }
    // A lone answer is not highlighted. The font numbered one above the list's gives the
    // highlighted look, and the list's own font must come back for the next line.
    const bool highlighted = i == list.highlighted().get() && !single;
    if (highlighted) game_call<GameFn::select_font>(list.font().get() + 1);
    game_call<GameFn::draw_text>(control.left().get() + x, control.top().get() + y, line);
    if (highlighted) game_call<GameFn::select_font>(list.font().get());
    y += line_height + list.line_gap().get();
    ++j;
  }
  game_call<GameFn::mark_rect_dirty>(control.left().get(), control.top().get(),
                                     control.right().get(), control.bottom().get());

  const UiControl up(list.up_button().get()), down(list.down_button().get());
  if (list.first_answer().get() == 0 && list.first_line().get() == 0)
    up.add_flags(kControlDisabled);
  else
    up.clear_flags(kControlDisabled);
  if (all_shown)
    down.add_flags(kControlDisabled);
  else
    down.clear_flags(kControlDisabled);
  up.add_flags(kControlRedraw);
  down.add_flags(kControlRedraw);
  game_call<GameFn::restore_text_state>();
  return kEventConsumed;
}

std::int32_t choice_list_pointer_enter(std::uint32_t area, std::uint32_t entry, std::uint32_t) {
  return static_cast<std::int32_t>(
      game_call<GameFn::choice_list_draw>(game_call<GameFn::control_get_parent>(area), entry,
                                          UiHandler(entry).caller_value().address()));
}

std::int32_t choice_list_pointer_leave(std::uint32_t area, std::uint32_t entry, std::uint32_t) {
  GuestFrame none(4);
  // `choice_list_draw` reads the new highlight through an address, so the -1 needs a word of guest
  // memory that lasts through the call.
  wr32(none.address(), static_cast<std::uint32_t>(-1));
  return static_cast<std::int32_t>(game_call<GameFn::choice_list_draw>(
      game_call<GameFn::control_get_parent>(area), entry, none.address()));
}

std::int32_t choice_list_scroll_up(std::uint32_t button, std::uint32_t, std::uint32_t) {
  const ChoiceList list(game_call<GameFn::control_get_parent>(button));
  const std::int32_t line = list.first_line().get();
  list.first_line().set(line - 1);
  if (line == 0) {
    const std::int32_t answer = list.first_answer().get();
    if (answer != 0) {
      list.first_answer().set(answer - 1);
      list.first_line().set(line_count(answer_lines(list, answer - 1)) - 1);
    } else {
      list.first_line().set(0);
    }
  }
  redraw_after_scroll(button);
  return kEventRepeatPress;
}

std::int32_t choice_list_scroll_down(std::uint32_t button, std::uint32_t, std::uint32_t) {
  const ChoiceList list(game_call<GameFn::control_get_parent>(button));
  const std::int32_t answer = list.first_answer().get();
  // Tries the next line of the same answer, then the first line of the next answer, and stays put
  // when there is neither. Whether the end already shows is not tested here; the draw disables the
  // button for that.
  if (answer_line(list, answer, list.first_line().get() + 1) != 0) {
    list.first_line().set(list.first_line().get() + 1);
  } else if (answer_lines(list, answer + 1) != 0) {
    list.first_answer().set(answer + 1);
    list.first_line().set(0);
  }
  redraw_after_scroll(button);
  return kEventRepeatPress;
}

std::int32_t choice_list_fill(std::uint32_t root, std::uint32_t, std::uint32_t) {
  const UiControl dialog(root);
  game_call<GameFn::fill_screen_rect>(dialog.left().get(), dialog.top().get(), dialog.right().get(),
                                      dialog.bottom().get(),
                                      std::uint32_t{kChoiceBackgroundColour});
  return kEventPassesOn;
}

std::int32_t choice_list_key(std::uint32_t, std::uint32_t, std::uint32_t key) {
  if (rds32(key) == kChoiceBackspace) game_call<GameFn::dialogue_play_voice>();
  return kEventConsumed;
}

std::uint32_t close_choice_list(std::uint32_t record) {
  const ChoiceList list(record);
  // The lines go before the array, which holds their addresses.
  for (std::int32_t i = 0; i < list.answer_count().get(); ++i)
    game_call<GameFn::free_text_lines>(answer_lines(list, i));
  game_call<GameFn::mem_release>(list.answers().get());
  // The position is kept for the next opening only if `press_x` is not -1, and must be read while
  // the dialog still exists.
  if (list.press_x().get() != -1) {
    ChoiceListSettings::remembered_x.set(list.left().get());
    ChoiceListSettings::remembered_y.set(list.top().get());
  }
  game_call<GameFn::push_pop_cursor>(kCursorPop);
  return game_call<GameFn::close_dialog_root>(list.address());
}
