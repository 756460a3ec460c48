// The index list of the library screen: fifteen rows, the path of open
// folders from the root down (each indented five pixels more than the one
// above it) and under the last of them the children of that open folder,
// which scroll when they do not all fit. A click opens a folder on the path,
// opens a sub-folder under its parent or selects an entry, and shows the
// page of the selected record when it has a title.
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/screens/entry_library.h"
#include "game/records/library_records.h"
#include "game/screens/library_screen/library_buttons.h"
#include "game/screens/library_screen/library_screen.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int16_t kListLastRow = 14;
constexpr std::int16_t kNoRow = -1;
constexpr std::int32_t kListRowPitch = 23;

// The row area and the strip above it, cleared to the background colour.
constexpr std::uint32_t kListBackground = 128;
constexpr std::int32_t kListStripLeft = 14, kListStripTop = 46, kListStripBottom = 52;
constexpr std::int32_t kRowLeft = 15, kRowRight = 167, kRowTop = 55, kListRowBottom = 76;
constexpr std::int32_t kListBottom = 398;

// The row bar's centre, the labels and the sub-folder mark.
constexpr std::int32_t kBarCentreX = 88, kBarCentreY = 66;
constexpr std::int32_t kPathLabelX = 25, kIndentStep = 5;
constexpr std::int32_t kLabelY = 61, kListLabelRightEdge = 159;
constexpr std::uint32_t kPathFont = 2, kChildFont = 3;
constexpr std::int32_t kMarkLeft = 161, kMarkRight = 164, kMarkBaseY = 68, kMarkHalf = 3;
constexpr std::uint32_t kMarkColour = 255;
// The clip rectangle of the lines, in the game's data.
constexpr std::uint32_t kListClip = 0x55A1E8;

// A label is copied into a 128-byte buffer with its terminator.
constexpr std::uint32_t kLabelBufferBytes = 128;

// The accented small letters of the label font and the capitals they are
// shown as.
struct CapitalOf {
  std::uint8_t small, capital;
};
constexpr CapitalOf kAccentedCapitals[] = {
    {129, 154}, {130, 69}, {131, 65}, {132, 142}, {133, 65},  {135, 128}, {136, 69},
    {138, 69},  {139, 73}, {140, 73}, {147, 79},  {148, 153}, {150, 85},  {151, 85},
};

std::int32_t row_y(std::int32_t row) { return kListRowPitch * row; }

std::uint8_t capital_of(std::uint8_t c) {
  if (c < 128) return static_cast<std::uint8_t>(game_call<GameFn::toupper>(std::uint32_t{c}));
  for (const CapitalOf& accented : kAccentedCapitals)
    if (accented.small == c) return accented.capital;
  return c;
}

void clear_slot(const LibrarySlot& slot) {
  slot.record().set(0);
  slot.folder().set(0);
  slot.used().set(0);
  slot.child().set(0);
}

void fill_slot(const LibrarySlot& slot, std::uint32_t record, std::uint8_t folder,
               std::uint8_t child) {
  slot.record().set(record);
  slot.folder().set(folder);
  slot.used().set(1);
  slot.child().set(child);
}

void clear_rows_from(const LibraryState& state, std::int32_t first) {
  for (std::int32_t row = first; row <= kListLastRow; ++row)
    clear_slot(state.slot(static_cast<std::uint32_t>(row)));
}

bool record_hidden(const LibraryRecord& record) {
  return (record.flags().get() & LibraryRecord::kHidden) != 0;
}

// Lists the folder's shown children from child index `first` into the rows
// from `row` down to the last.
void list_children(const LibraryState& state, const LibraryRecord& folder, std::int32_t first,
                   std::int32_t row) {
  for (std::int32_t i = first; i < folder.child_count().get() && row <= kListLastRow; ++i) {
    const LibraryRecord child(folder.child(i).get());
    if (record_hidden(child)) continue;
    fill_slot(state.slot(static_cast<std::uint32_t>(row++)), child.address(),
              child.folder_flag().get(), 1);
  }
}

// Opens the folder with its children listed from `row`: the list starts at
// its first child and may scroll as far as its shown children go past the
// last row.
void open_folder(const LibraryState& state, const LibraryRecord& folder, std::int32_t row) {
  const auto shown = static_cast<std::int32_t>(
      game_call<GameFn::library_folder_visible_count>(state.address(), folder.address()));
  const std::int32_t overflow = row + shown - (kListLastRow + 1);
  state.largest_list_scroll().set(static_cast<std::int16_t>(overflow > 0 ? overflow : 0));
  list_children(state, folder, 0, row);
}

// Draws the selected row's bar plain and leaves no row selected.
void drop_selection(const LibraryState& state) {
  game_call<GameFn::library_row_draw_bar>(state.address(),
                                          std::int32_t{state.selected_slot().get()}, 0u);
  state.selected_slot().set(kNoRow);
}

// The open folder's row: the last row of the folder path.
std::int32_t open_folder_row(const LibraryState& state, std::int32_t below) {
  std::int32_t row = below;
  while (row > 0 && state.slot(static_cast<std::uint32_t>(row)).child().get() != 0) --row;
  return row;
}

}  // namespace

void library_list_draw(std::uint32_t address) {
  const LibraryState state(address);
  game_call<GameFn::fill_screen_rect>(kListStripLeft, kListStripTop, kRowRight, kListStripBottom,
                                      kListBackground);
  game_call<GameFn::mark_rect_dirty>(kListStripLeft, kListStripTop, kRowRight, kListStripBottom);
  game_call<GameFn::set_clip_rect>(kListClip);
  for (std::int32_t row = 0; row <= kListLastRow; ++row) {
    game_call<GameFn::fill_screen_rect>(kRowLeft, kRowTop + row_y(row), kRowRight,
                                        kListRowBottom + row_y(row), kListBackground);
    game_call<GameFn::mark_rect_dirty>(kRowLeft, kRowTop + row_y(row), kRowRight,
                                       kListRowBottom + row_y(row));
    const LibrarySlot slot = state.slot(static_cast<std::uint32_t>(row));
    if (slot.used().get() != 0)
      game_call<GameFn::library_row_draw_label>(
          address, row, LibraryRecord(slot.record().get()).name().get(), slot.address());
  }
  set_library_button(kLibraryListUpButton, state.list_scroll().get() != 0);
  set_library_button(kLibraryListDownButton,
                     state.list_scroll().get() < state.largest_list_scroll().get());
  if (state.selected_slot().get() == kNoRow) {
    set_library_button(kLibraryPageUpButton, false);
    set_library_button(kLibraryPageDownButton, false);
  } else {
    game_call<GameFn::library_row_draw_bar>(address, std::int32_t{state.selected_slot().get()}, 1u);
    set_library_button(kLibraryPageUpButton, library_page_scrolls_up(state));
    set_library_button(kLibraryPageDownButton, library_page_scrolls_down(state));
  }
  game_call<GameFn::mark_rect_dirty>(kRowLeft, kRowTop, kRowRight, kListBottom);
}

void library_row_draw_label(std::uint32_t address, std::int16_t row, std::uint32_t text,
                            std::uint32_t slot_address) {
  const LibraryState state(address);
  const LibrarySlot slot(slot_address);
  game_call<GameFn::save_text_state>();
  const GuestFrame buffer(kLabelBufferBytes);
  game_call<GameFn::strncpy>(buffer.address(), text, kLabelBufferBytes - 1);
  wr8(buffer.address() + kLabelBufferBytes - 1, 0);
  const bool child = slot.child().get() != 0;
  std::int32_t x;
  if (child) {
    x = state.path_label_x().get() + kIndentStep;
  } else {
    x = kPathLabelX + kIndentStep * row;
    state.path_label_x().set(static_cast<std::int16_t>(x));
  }
  game_call<GameFn::select_font>(child ? kChildFont : kPathFont);
  for (std::uint32_t at = buffer.address(); rd8(at) != 0; ++at) wr8(at, capital_of(rd8(at)));
  if (child && slot.folder().get() != 0) {
    const std::int32_t y = kMarkBaseY + row_y(row);
    game_call<GameFn::draw_line_in_clip>(kMarkLeft, y, kMarkRight, y - kMarkHalf, kMarkColour);
    game_call<GameFn::draw_line_in_clip>(kMarkLeft, y - 2 * kMarkHalf, kMarkRight, y - kMarkHalf,
                                         kMarkColour);
  }
  game_call<GameFn::truncate_text_to_width>(buffer.address(), kListLabelRightEdge - x);
  game_call<GameFn::draw_text>(x, kLabelY + row_y(row), buffer.address());
  game_call<GameFn::restore_text_state>();
}

void library_row_draw_bar(std::uint32_t address, std::int16_t row, std::uint8_t highlighted) {
  const LibraryState state(address);
  const std::uint32_t picture = rd32(state.pictures().get() + (highlighted != 0 ? 4 : 0));
  game_call<GameFn::draw_picture_clipped>(kBarCentreX, kBarCentreY + row_y(row), picture);
}

std::int32_t library_folder_visible_count(std::uint32_t, std::uint32_t folder_address) {
  const LibraryRecord folder(folder_address);
  std::int32_t shown = 0;
  for (std::int32_t i = 0; i < folder.child_count().get(); ++i)
    if (!record_hidden(LibraryRecord(folder.child(i).get()))) ++shown;
  return shown;
}

void library_row_select(std::uint32_t address, std::int16_t row) {
  const LibraryState state(address);
  const LibrarySlot slot = state.slot(static_cast<std::uint16_t>(row));
  if (slot.used().get() == 0) return;
  if (state.selected_slot().get() != kNoRow) drop_selection(state);
  const LibraryRecord record(slot.record().get());
  if (slot.child().get() == 0) {
    state.selected_slot().set(row);
    state.list_scroll().set(0);
    clear_rows_from(state, row + 1);
    open_folder(state, record, row + 1);
  } else if (slot.folder().get() != 0) {
    state.list_scroll().set(0);
    const std::int32_t parent = open_folder_row(state, row);
    clear_rows_from(state, parent + 1);
    fill_slot(state.slot(static_cast<std::uint32_t>(parent + 1)), record.address(), 1, 0);
    state.selected_slot().set(static_cast<std::int16_t>(parent + 1));
    open_folder(state, record, parent + 2);
  } else {
    state.selected_slot().set(row);
  }
  const LibraryRecord selected(
      state.slot(static_cast<std::uint32_t>(state.selected_slot().get())).record().get());
  if (selected.title().get() != 0)
    game_call<GameFn::library_page_draw>(address, selected.address());
}

void library_list_refill(std::uint32_t address) {
  const LibraryState state(address);
  const std::int16_t selected = state.selected_slot().get();
  if (selected != kNoRow && state.slot(static_cast<std::uint32_t>(selected)).child().get() != 0)
    drop_selection(state);
  const std::int32_t open_row = open_folder_row(state, kListLastRow);
  clear_rows_from(state, open_row + 1);
  list_children(state,
                LibraryRecord(state.slot(static_cast<std::uint32_t>(open_row)).record().get()),
                state.list_scroll().get(), open_row + 1);
}
