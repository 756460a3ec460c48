// The text-list window's text area: the page of text (below the entry's
// picture on page 0), the four numbers, and the navigation buttons enabled
// or disabled by where the page and the entry stand.
#include <cstring>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/locations/text_list_window.h"
#include "game/shell/guest_format.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kTextAreaColour = 128;
// The text starts 8 pixels into the area (the picture 6) and 4 from its
// left; a picture leaves 6 pixels under it.
constexpr std::int32_t kTextTop = 8;
constexpr std::int32_t kPictureTop = 6;
constexpr std::int32_t kTextLeft = 4;
// The number formats (one integer each): page number, page count, entry
// number, entry count.
constexpr std::uint32_t kNumberFormats[4] = {0x4F48CB, 0x4F48CE, 0x4F48D1, 0x4F48D4};
constexpr std::uint32_t kNumberBufferBytes = 12;
// A number is centred on this offset into its box, 4 pixels a character,
// and drawn 3 pixels below the box's top.
constexpr std::int32_t kNumberCentre = 10;
constexpr std::int32_t kNumberHalfCharacter = 4;
constexpr std::int32_t kNumberTop = 3;

UiControl text_list_box(std::uint32_t which) { return UiControl(rd32(TextListWindow::kNumberBoxes + 4 * which)); }
UiControl text_list_button(std::uint32_t which) { return UiControl(rd32(TextListWindow::kButtons + 4 * which)); }

void draw_box_number(std::uint32_t which, std::int32_t value) {
  GuestFrame buffer(kNumberBufferBytes);
  format_guest_words_into(buffer.address(), kNumberBufferBytes, kNumberFormats[which], value);
  const auto length = static_cast<std::int32_t>(read_guest_text(buffer.address()).size());
  const UiControl shown = text_list_box(which);
  game_call<GameFn::draw_text>(shown.left().get() + kNumberCentre - kNumberHalfCharacter * length,
                               shown.top().get() + kNumberTop, buffer.address());
}

void mark_box_dirty(std::uint32_t which) {
  const UiControl shown = text_list_box(which);
  game_call<GameFn::mark_rect_dirty>(shown.left().get(), shown.top().get(), shown.right().get(),
                                     shown.bottom().get());
}

void enable_button(std::uint32_t which, bool enabled) {
  const UiControl shown = text_list_button(which);
  if (enabled)
    shown.clear_flags(kControlDisabled);
  else
    shown.add_flags(kControlDisabled);
  shown.add_flags(kControlRedraw);
}

// Position `at` of `count` in a number box and a count box, and the buttons
// that step back and forward from it.
void show_place(std::uint32_t number_box, std::uint32_t count_box, std::uint32_t back,
                std::uint32_t forward, std::int32_t at, std::int32_t count) {
  draw_box_number(number_box, at);
  draw_box_number(count_box, count);
  mark_box_dirty(number_box);
  mark_box_dirty(count_box);
  enable_button(back, at > 1);
  enable_button(forward, at < count);
}

// The page and the entry (counted from 1) in the numbers' font.
void show_position(std::int32_t page, std::int32_t pages, std::int32_t entry,
                   std::int32_t entries) {
  game_call<GameFn::select_font>(kTextListNumberFont);
  show_place(kPageNumberBox, kPageCountBox, kPageBack, kPageForward, page, pages);
  show_place(kEntryNumberBox, kEntryCountBox, kEntryBack, kEntryForward, entry, entries);
  game_call<GameFn::select_font>(kTextListFont);
}

}  // namespace

std::int32_t draw_text_list_area(std::uint32_t control, std::uint32_t, std::uint32_t) {
  const UiControl area(control);
  const std::int32_t x0 = area.left().get(), y0 = area.top().get();
  const std::int32_t x1 = area.right().get(), y1 = area.bottom().get();
  game_call<GameFn::fill_screen_rect>(x0, y0, x1, y1, kTextAreaColour);
  game_call<GameFn::mark_rect_dirty>(x0, y0, x1, y1);

  std::uint32_t slot = TextListWindow::page_line.get();
  if (slot == 0) {
    // No text loaded: an empty area, nothing to count, nowhere to go.
    show_position(0, 0, 0, 0);
    return kEventPassesOn;
  }
  const std::int32_t page = TextListWindow::page.get();
  std::int32_t y = y0 + kTextTop;
  std::int32_t budget = kTextListPageLines;
  if (const std::uint32_t picture = TextListWindow::picture.get(); picture != 0 && page == 0) {
    const std::int32_t width = rds16(picture);
    const std::int32_t height = rds16(picture + 2);
    game_call<GameFn::draw_picture>((x0 + x1 - width) / 2, y0 + kPictureTop, picture);
    y += height + kPictureTop;
    budget = TextListWindow::first_page_lines.get();
  }
  for (std::int32_t drawn = 0; drawn < budget && rd32(slot) != 0; ++drawn, slot += 4) {
    game_call<GameFn::draw_text>(x0 + kTextLeft, y, rd32(slot));
    y += kTextListLineStep;
  }
  show_position(page + 1, TextListWindow::page_breaks.get() + 1,
                TextListWindow::current_entry.get() + 1, TextListWindow::last_entry.get() + 1);
  return kEventPassesOn;
}
