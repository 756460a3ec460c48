/*
 * Draws the visible part of the message log and handles clicks and scrolling on it. Each row has
 * its number as caller value, and the log's top index plus that number is the entry it shows.
 * Scrolling moves the top by one and has the rows redrawn; drawing the first and last rows in turn
 * sets the state of the two scroll buttons. A click on a filled row can copy the entry's place
 * words into the current world location.
 */
#include "game/screens/mode0/mode0_panel.h"

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/planets/world_locations.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/message_log.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/shell/node_pool.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kLogRowColour = 128;
constexpr std::uint32_t kLogRowFont = 2;
// A log text is copied into a row buffer of this size and cut to this many
// pixels.
constexpr std::uint32_t kLogRowTextBytes = 256;
constexpr std::int32_t kLogRowTextWidth = 290;

// Rows count from 0, and kBottomRow has to be the last of the kMode0ListRowCount rows, as only
// that row updates the scroll-down button.
constexpr std::uint32_t kTopRow = 0, kBottomRow = 2;
// The place words a log entry keeps.
constexpr std::uint32_t kLogPlaceWordCount = 5;
constexpr std::uint32_t kDisabledButton = kControlDisabled | kControlRedraw;

// The redraw flag is set in both cases, so the button's picture follows its new state.
void enable_scroll_button(GuestField<std::uint32_t> button, bool enabled) {
  const UiControl control(button.get());
  if (enabled) {
    control.add_flags(kControlRedraw);
    control.clear_flags(kControlDisabled);
  } else {
    control.add_flags(kDisabledButton);
  }
}

// The log's node at `index`, 0 when there is none.
std::uint32_t log_node(std::int32_t index) {
  return game_call<GameFn::list_nth>(kMessageLog.get(), index);
}

void scroll_log(std::int32_t step) {
  play_interface_sound(InterfaceSound::scroll);
  // No limit is tested here. The range rests on the row drawing, which disables a button when
  // there is nothing further in its direction.
  kMessageLogTop.set(kMessageLogTop.get() + step);
  mode0_redraw_log_rows();
}

void draw_log_text(const UiControl& row, std::uint32_t record) {
  const GuestFrame text(kLogRowTextBytes);
  // Cutting to the pixel width works on this copy, so the log record keeps its full text.
  copy_guest_text_bounded(text.address(), MessageRecord(record).first_text().get(),
                          kLogRowTextBytes);
  game_call<GameFn::truncate_text_to_width>(text.address(), kLogRowTextWidth);
  game_call<GameFn::draw_text>(std::int32_t{row.left().get()}, std::int32_t{row.top().get()},
                               text.address());
}

}  // namespace

std::int32_t mode0_log_row_draw(std::uint32_t row_control, std::uint32_t entry, std::uint32_t) {
  // Without a log there is nothing to look up. This returns before the text state is saved, so no
  // restore is due.
  if (kMessageLog.get() == 0) {
    enable_scroll_button(kMode0ScrollUpButton, false);
    enable_scroll_button(kMode0ScrollDownButton, false);
    return kEventPassesOn;
  }
  const UiControl row(row_control);
  const std::int32_t x0 = row.left().get(), y0 = row.top().get();
  const std::int32_t x1 = row.right().get(), y1 = row.bottom().get();
  // The fill comes first, so a row past the end of the log is left blank.
  game_call<GameFn::fill_screen_rect>(x0, y0, x1, y1, kLogRowColour);
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kLogRowFont);
  const std::uint32_t k = UiHandler(entry).caller_value().get();
  const std::int32_t top = kMessageLogTop.get();
  if (k == kTopRow) enable_scroll_button(kMode0ScrollUpButton, top != 0);
  // The button needs an entry just below the last row: with three rows and top 4, entries 4 to 6
  // are showing and entry 7 must exist.
  if (k == kBottomRow)
    enable_scroll_button(kMode0ScrollDownButton,
                         log_node(top + static_cast<std::int32_t>(kMode0ListRowCount)) != 0);
  if (const std::uint32_t node = log_node(top + static_cast<std::int32_t>(k)); node != 0)
    draw_log_text(row, rd32(node + kListNodeData));
  game_call<GameFn::mark_rect_dirty>(x0, y0, x1, y1);
  game_call<GameFn::restore_text_state>();
  return kEventPassesOn;
}

std::int32_t mode0_log_row_click(std::uint32_t, std::uint32_t entry, std::uint32_t) {
  play_interface_sound(InterfaceSound::click);
  const std::int32_t index =
      kMessageLogTop.get() + static_cast<std::int32_t>(UiHandler(entry).caller_value().get());
  const auto length = static_cast<std::int32_t>(game_call<GameFn::list_length>(kMessageLog.get()));
  // Catches clicks on blank rows: with five entries and top 4, row 1 gives index 5, which is past
  // the end.
  if (index >= length) return kEventConsumed;
  const std::uint32_t node = log_node(index);
  if (node == 0) return kEventConsumed;
  // A change already pending keeps its place words; the click then copies nothing but still
  // answers kPlaceChangeResult.
  if (kPlaceChangePending.get() == 0) {
    const MessageRecord record(rd32(node + kListNodeData));
    for (std::uint32_t n = 0; n < kLogPlaceWordCount; ++n)
      kCurrentWorldLocation.place_word(n).set(record.place_word(n).get());
  }
  return kPlaceChangeResult;
}

std::int32_t mode0_log_scroll_up(std::uint32_t, std::uint32_t, std::uint32_t) {
  scroll_log(-1);
  return kEventConsumed;
}

std::int32_t mode0_log_scroll_down(std::uint32_t, std::uint32_t, std::uint32_t) {
  scroll_log(1);
  return kEventConsumed;
}
