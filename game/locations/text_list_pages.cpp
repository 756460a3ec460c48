// Loading the text-list window's texts and moving through their pages and
// entries.
#include <algorithm>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/locations/text_list_text.h"
#include "game/locations/text_list_window.h"
#include "game/records/dialogue_state.h"
#include "game/shell/memory.h"
#include "game/shell/menu_control_parts.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The text of an empty conversation record, and the kind text of its line
// array's allocation.
constexpr std::uint32_t kEmptyRecordLine = 0x4F4898;
constexpr std::uint32_t kEmptyRecordKind = 0x4F4893;
// wrap_text_lines' second argument, which it does not read.
constexpr std::uint32_t kTextListWrapUnused = 8;
// A picture's rows and the gap under it take the room of this many lines
// of page 0: (height + 22) / 20.
constexpr std::int32_t kPictureGap = 22;

// The button sound of the page and entry buttons, and the switch's.
constexpr std::uint32_t kTextListButtonSound = kOptionClick;
constexpr std::uint32_t kTextListSwitchSound = kPanelClick;

// A tall picture can push first_page_lines to zero or below. Page 0 then holds no lines, as
// paginate_text_lines also has it; without the clamp, a step forward from page 0 would move the
// line pointer backwards.
std::int32_t lines_on_page(std::int32_t page) {
  return page == 0 ? std::max(TextListWindow::first_page_lines.get(), 0) : kTextListPageLines;
}

void redraw_text_area() {
  if (const std::uint32_t area = TextListWindow::text_area.get(); area != 0)
    UiControl(area).add_flags(kControlRedraw);
}

std::uint32_t category_item_id(std::int32_t index) {
  return rd32(TextListWindow::kCategoryTable + kReadItemBytes * static_cast<std::uint32_t>(index) +
              kReadItemEntryId);
}

// A one-line array with the empty record's text.
std::uint32_t empty_record_lines() {
  constexpr std::uint32_t bytes = 8;
  const std::uint32_t lines =
      game_call<GameFn::mem_alloc>(bytes, kEmptyRecordKind, kNoSourceFile, kNoSourceLine);
  if (lines == 0) fail_out_of_memory(GameFn::text_list_switch_mode, bytes);
  wr32(lines, game_call<GameFn::string_duplicate>(kEmptyRecordLine));
  // The zero slot ends the array: paginate_text_lines and the drawing loop stop on it, as no line
  // count is stored.
  wr32(lines + 4, 0);
  return lines;
}

// Shows node `node` of the conversation record; a node without text shows
// the empty record's line. False for that line.
bool show_conversation_node(std::int32_t node) {
  // Releasing first frees the previous array while its address is still held. It also clears the
  // picture and gives page 0 a full page, so no library picture appears above a conversation.
  release_text_list_lines();
  const std::uint32_t text = game_call<GameFn::dialogue_format_lines>(node);
  if (text != 0) {
    TextListWindow::lines.set(game_call<GameFn::wrap_text_lines>(
        text, kTextListWrapUnused, static_cast<std::uint32_t>(kTextListLineWidth)));
    game_call<GameFn::mem_free>(text, kNoSourceFile, kNoSourceLine);
  } else {
    TextListWindow::lines.set(empty_record_lines());
  }
  game_call<GameFn::paginate_text_lines>();
  return text != 0;
}

// In library mode the full id is split by division and remainder, and load_library_entry_text
// joins the parts again. In conversation mode the index itself is the node number.
void show_current_entry() {
  const std::int32_t index = TextListWindow::current_entry.get();
  if (TextListWindow::mode.get() == 0) {
    const auto id = static_cast<std::int32_t>(category_item_id(index));
    game_call<GameFn::load_library_entry_text>(id / kEntryIdsPerCategory,
                                               id % kEntryIdsPerCategory);
  } else {
    show_conversation_node(index);
  }
}

// The entry `step` away becomes the current one when it lies among the
// entries.
std::int32_t move_entry(std::int32_t step) {
  // With last_entry 4, a step forward from 4 gives 5 and is refused without a sound; with
  // last_entry -1 no index passes.
  const std::int32_t index = TextListWindow::current_entry.get() + step;
  if (index >= 0 && index <= TextListWindow::last_entry.get()) {
    game_call<GameFn::sound_play>(rd32(kTextListButtonSound),
                                  game_call<GameFn::get_sound_volume>());
    TextListWindow::current_entry.set(index);
    show_current_entry();
  }
  redraw_text_area();
  return kEventPassesOn;
}

}  // namespace

// With id -1 the entry at current_entry is read from the table as it stands, and category is
// ignored; otherwise category and id form a full id and the table is rebuilt for that category.
// Both paths then replace the lines, picture and pagination. A record of 0 leaves the window
// without text.
void load_library_entry_text(std::int32_t category, std::int32_t id) {
  if (const std::uint32_t record = TextListWindow::entry_record.get(); record != 0) {
    game_call<GameFn::mem_free>(record, kNoSourceFile, kNoSourceLine);
    TextListWindow::entry_record.set(0);
  }
  const std::uint32_t library = kLibraryState.get();
  if (id == -1) {
    // An empty category table reads nothing: the window shows no text.
    const std::int32_t index = TextListWindow::current_entry.get();
    if (index >= 0 && index < TextListWindow::category_count.get())
      TextListWindow::entry_record.set(
          game_call<GameFn::library_entry_file_read>(library, category_item_id(index)));
  } else {
    const std::uint32_t full_id =
        static_cast<std::uint32_t>(id) + static_cast<std::uint32_t>(category) * kEntryIdsPerCategory;
    TextListWindow::entry_record.set(game_call<GameFn::library_entry_file_read>(library, full_id));
    rebuild_category_table(category);
    // An id that is not in the table leaves current_entry at -1: the window then shows entry
    // number 0, and a step forward reaches index 0.
    std::int32_t found = -1;
    for (std::int32_t i = 0; i < TextListWindow::category_count.get() && found < 0; ++i)
      if (category_item_id(i) == full_id) found = i;
    TextListWindow::current_entry.set(found);
  }
  TextListWindow::last_entry.set(TextListWindow::category_count.get() - 1);
  release_text_list_lines();
  if (const std::uint32_t record = TextListWindow::entry_record.get(); record != 0) {
    TextListWindow::lines.set(game_call<GameFn::library_text_lines_build>(
        library, record, static_cast<std::uint32_t>(kTextListLineWidth)));
    TextListWindow::picture.set(rd32(record + 16));
  }
  if (const std::uint32_t picture = TextListWindow::picture.get(); picture != 0) {
    const std::int32_t height = rds16(picture + 2);
    // A picture 100 pixels high costs (100 + 22) / 20 = 6 lines, so page 0 holds six fewer than a
    // full page. The result may be zero or negative, which puts all the text on later pages.
    TextListWindow::first_page_lines.set(kTextListPageLines -
                                         (height + kPictureGap) / kTextListLineStep);
  }
  game_call<GameFn::paginate_text_lines>();
}

// Only the number of breaks is kept, one less than the page count; the page handlers work out line
// positions again from the same capacities.
void paginate_text_lines() {
  const std::uint32_t lines = TextListWindow::lines.get();
  TextListWindow::page.set(0);
  TextListWindow::page_line.set(lines);
  std::int32_t breaks = 0;
  if (lines != 0) {
    std::int32_t on_page = 0;
    std::int32_t capacity = TextListWindow::first_page_lines.get();
    for (std::uint32_t slot = lines; rd32(slot) != 0; slot += 4) {
      // The break is counted when a line fails to fit, so a text that exactly fills its page gets
      // no empty page after it. If page 0 holds 4 lines, the fifth opens page 1 and counts as its
      // first line.
      if (++on_page > capacity) {
        ++breaks;
        on_page = 1;
        capacity = kTextListPageLines;
      }
    }
  }
  TextListWindow::page_breaks.set(breaks);
}

std::int32_t text_list_page_back(std::uint32_t, std::uint32_t, std::uint32_t) {
  const std::int32_t page = TextListWindow::page.get();
  if (page <= 0) {
    TextListWindow::page.set(0);
    return kEventPassesOn;
  }
  game_call<GameFn::sound_play>(rd32(kTextListButtonSound), game_call<GameFn::get_sound_volume>());
  const std::int32_t target = page - 1;
  // Going back from page 3 gives target 2, which starts after page 0's lines and one full page:
  // lines_on_page(0) + (2 - 1) * kTextListPageLines.
  const std::int32_t first_line =
      target == 0 ? 0 : lines_on_page(0) + (target - 1) * kTextListPageLines;
  std::uint32_t slot = TextListWindow::lines.get();
  for (std::int32_t i = 0; i < first_line && rd32(slot) != 0; ++i) slot += 4;
  TextListWindow::page.set(target);
  TextListWindow::page_line.set(slot);
  redraw_text_area();
  return kEventPassesOn;
}

std::int32_t text_list_page_forward(std::uint32_t, std::uint32_t, std::uint32_t) {
  const std::int32_t page = TextListWindow::page.get();
  if (page != TextListWindow::page_breaks.get()) {
    game_call<GameFn::sound_play>(rd32(kTextListButtonSound),
                                  game_call<GameFn::get_sound_volume>());
    // The step cannot pass the closing zero, because a further break exists only when this page is
    // full.
    TextListWindow::page_line.set(TextListWindow::page_line.get() +
                                  4 * static_cast<std::uint32_t>(lines_on_page(page)));
    TextListWindow::page.set(page + 1);
    redraw_text_area();
  }
  return kEventPassesOn;
}

std::int32_t text_list_entry_back(std::uint32_t, std::uint32_t, std::uint32_t) {
  return move_entry(-1);
}

std::int32_t text_list_entry_forward(std::uint32_t, std::uint32_t, std::uint32_t) {
  return move_entry(1);
}

std::int32_t text_list_switch_mode(std::uint32_t control, std::uint32_t entry, std::uint32_t) {
  const UiControl mode_switch(control);
  const bool conversation = TextListWindow::mode.get() != 0;
  // build_text_list_controls registers this function for both drawing and mouse events, so the
  // entry's kind decides. Drawing only picks the picture for the mode and changes no window state.
  if (UiHandler(entry).kind().get() == kDrawHandler) {
    game_call<GameFn::draw_picture>(
        mode_switch.left().get(), mode_switch.top().get(),
        game_call<GameFn::get_bundle_item>(TextListWindow::bundle.get(), conversation ? 1u : 0u));
    return kEventPassesOn;
  }
  game_call<GameFn::sound_play>(rd32(kTextListSwitchSound), game_call<GameFn::get_sound_volume>());
  release_text_list_lines();
  TextListWindow::mode.set(conversation ? 0 : 1);
  TextListWindow::current_entry.set(0);
  if (!conversation) {
    TextListWindow::last_entry.set(static_cast<std::int32_t>(
        game_call<GameFn::list_length>(rd32(kDialogueHistory))) - 1);
    // When node 0 has no text, the empty record's line counts as the single entry, so the numbers
    // read 1 of 1.
    if (!show_conversation_node(0)) TextListWindow::last_entry.set(0);
  } else {
    // Conversation mode leaves the category table alone, so id -1 with current_entry back at 0
    // loads that table's first entry.
    game_call<GameFn::load_library_entry_text>(-1, -1);
    TextListWindow::last_entry.set(TextListWindow::category_count.get() - 1);
  }
  mode_switch.add_flags(kControlRedraw);
  return kEventPassesOn;
}
