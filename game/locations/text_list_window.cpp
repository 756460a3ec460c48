/*
 * Opens the text-list window, runs it as a modal dialog and takes it down again.
 * run_text_list_window creates the window sprite and picture bundle, builds the controls, fills
 * the category table from the library's read list and loads a text before the dialog runs. The
 * state sits in TextListWindow, which the page and entry handlers and the drawing share. The
 * bundle must be loaded before the buttons are built, because their pictures come from it, and the
 * window's parts are released once the dialog returns.
 */
#include "game/locations/text_list_window.h"

#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/locations/text_list_text.h"
#include "game/records/sprite_record.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Names of the window's sprite file and of its picture bundle.
constexpr std::uint32_t kTextListSpriteName = 0x4F4A02;
constexpr std::uint32_t kTextListBundleName = 0x4F4A25;
constexpr std::uint32_t kTextListBundleBytes = 16;
constexpr std::int32_t kTextListLayer = -2000;
// The window's colours (text colour, no shadow).
constexpr std::uint32_t kTextListTextColour = 146;
constexpr std::uint32_t kTextListShadowColour = 0;

// Bits added to the navigation buttons (start disabled, opaque) and to the
// boxes and the text area.
constexpr std::uint32_t kNavigationButtonFlags = kControlDisabled | kControlOpaque;

struct TextListRect {
  std::int32_t x0, y0, x1, y1;
};

struct TextListButtonPlan {
  TextListRect rect;
  std::uint32_t normal, pressed, disabled;  // bundle items; kNoPicture: none
  GameFn on_click;
};
constexpr std::uint32_t kNoPicture = 0xFFFFFFFF;

// The row number is also the button's slot under kButtons, which kPageBack and the other button
// constants index, so the rows cannot be reordered alone.
constexpr std::array<TextListButtonPlan, 5> kTextListButtonPlans = {{
    {{48, 118, 74, 156}, 3, 4, 2, GameFn::text_list_page_back},
    {{48, 192, 74, 230}, 6, 7, 5, GameFn::text_list_page_forward},
    {{179, 325, 216, 352}, 9, 10, 8, GameFn::text_list_entry_back},
    {{259, 325, 296, 352}, 12, 13, 11, GameFn::text_list_entry_forward},
    {{256, 435, 376, 476}, 14, 15, kNoPicture, GameFn::text_list_close},
}};
constexpr TextListRect kModeSwitchRect = {49, 298, 72, 361};
// Same order as the number formats in the drawing code: page number, page count, entry number,
// entry count.
constexpr std::array<TextListRect, 4> kNumberBoxRects = {{
    {50, 165, 70, 182},
    {50, 260, 70, 277},
    {226, 329, 246, 346},
    {334, 329, 354, 346},
}};
constexpr TextListRect kTextAreaRect = {121, 97, 343, 287};

std::uint32_t text_list_button_global(std::uint32_t index) { return TextListWindow::kButtons + 4 * index; }
std::uint32_t text_list_box_global(std::uint32_t index) { return TextListWindow::kNumberBoxes + 4 * index; }

std::uint32_t new_text_list_block(std::uint32_t bytes) {
  return mem_alloc_2_or_fail(GameFn::build_text_list_controls, bytes);
}

std::uint32_t new_text_list_control(std::uint32_t window, const TextListRect& rect) {
  const std::uint32_t control = new_text_list_block(UiControl::kBytes);
  game_call<GameFn::create_control>(control, window, rect.x0, rect.y0, rect.x1, rect.y1, 0u);
  return control;
}

// A result of 0 stands for no picture, as for the close button's disabled state.
std::uint32_t bundle_picture(std::uint32_t item) {
  if (item == kNoPicture) return 0;
  return game_call<GameFn::get_bundle_item>(TextListWindow::bundle.get(), item);
}

// The window sprite and its bundle; neither can be done without.
void make_text_list_window() {
  const std::uint32_t block = mem_alloc_2_or_fail(GameFn::run_text_list_window, Sprite::kBytes);
  TextListWindow::window.set(game_call<GameFn::sprite_create>(block, kTextListSpriteName, 1u));
  const std::uint32_t bundle =
      mem_alloc_2_or_fail(GameFn::run_text_list_window, kTextListBundleBytes);
  game_call<GameFn::load_bundle>(bundle, kTextListBundleName);
  TextListWindow::bundle.set(bundle);
}

// Reads the existing parts of group `group`, highest first, so the lowest
// is the one shown.
void read_group_entries(std::int32_t category, std::uint32_t group) {
  // Each load replaces the text of the one before, so every existing part is read but only the
  // last one stays. If no part exists, the window keeps showing no text.
  const auto category_base = static_cast<std::uint32_t>(category) * kEntryIdsPerCategory;
  for (std::int32_t part = kEntryPartsPerGroup - 1; part >= 0; --part) {
    const std::uint32_t in_category = group * kEntryPartsPerGroup + static_cast<std::uint32_t>(part);
    if (game_call<GameFn::library_link_exists>(kLibraryState.get(),
                                               category_base + in_category) != 0)
      game_call<GameFn::load_library_entry_text>(category, in_category);
  }
}

// No text, one empty page, no entries: what the window shows until a load
// gives it a text.
void show_no_text() {
  // A last_entry of -1 makes the entry buttons refuse every step, and page equal to page_breaks
  // stops a step forward.
  release_text_list_lines();
  TextListWindow::page.set(0);
  TextListWindow::page_breaks.set(0);
  TextListWindow::last_entry.set(-1);
}

// The buttons are destroyed before the bundle that gave them their pictures. Each address is
// zeroed once released, so a later test such as the one in redraw_text_area finds nothing to
// touch.
void close_text_list_window() {
  for (std::uint32_t i = 0; i < kTextListButtonPlans.size(); ++i) {
    const std::uint32_t button = rd32(text_list_button_global(i));
    if (button == 0) continue;
    game_call<GameFn::mem_release>(game_call<GameFn::destroy_control_group>(button, 0u));
    wr32(text_list_button_global(i), 0);
  }
  if (const std::uint32_t bundle = TextListWindow::bundle.get(); bundle != 0) {
    game_call<GameFn::free_bundle>(bundle);
    game_call<GameFn::mem_release>(bundle);
    TextListWindow::bundle.set(0);
  }
  if (const std::uint32_t window = TextListWindow::window.get(); window != 0) {
    // The boxes, the switch and the text area go with the window.
    UiControl(window).clear_flags(kControlOpaque);
    game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(window, 0u));
    TextListWindow::window.set(0);
    TextListWindow::text_area.set(0);
    for (std::uint32_t i = 0; i < kNumberBoxRects.size(); ++i) wr32(text_list_box_global(i), 0);
  }
  // A switch to conversation mode releases the lines but not the record, so one may still be held
  // here in either mode.
  if (const std::uint32_t record = TextListWindow::entry_record.get(); record != 0) {
    game_call<GameFn::mem_free>(record, kNoSourceFile, kNoSourceLine);
    TextListWindow::entry_record.set(0);
  }
  show_no_text();
  TextListWindow::category_count.set(0);
  game_call<GameFn::restore_text_state>();
}

}  // namespace

// Zeroing the fields makes a second call free nothing, and a page_line of 0 makes
// draw_text_list_area show an empty area. The page and page_breaks fields are not touched, so
// callers paginate or reset them afterwards.
void release_text_list_lines() {
  if (const std::uint32_t lines = TextListWindow::lines.get(); lines != 0)
    game_call<GameFn::free_text_lines>(lines);
  TextListWindow::lines.set(0);
  TextListWindow::picture.set(0);
  TextListWindow::page_line.set(0);
  TextListWindow::first_page_lines.set(kTextListPageLines);
}

void rebuild_category_table(std::int32_t category) {
  const std::uint32_t read_list =
      game_call<GameFn::get_library_read_list>(kLibraryState.get());
  // The list opens with a 32-bit count and its items follow 4 bytes in; a count of zero or less
  // leaves the table empty.
  const std::int32_t read_count = std::min(rds32(read_list), kCategoryCapacity);
  std::int32_t taken = 0;
  for (std::int32_t i = 0; i < read_count && taken < kCategoryCapacity; ++i) {
    const std::uint32_t item = read_list + 4 + kReadItemBytes * static_cast<std::uint32_t>(i);
    // Dividing undoes the way full ids are made, category * kEntryIdsPerCategory + id, so the
    // quotient is the category.
    if (rds32(item + kReadItemEntryId) / kEntryIdsPerCategory != category) continue;
    const std::uint32_t slot =
        TextListWindow::kCategoryTable + kReadItemBytes * static_cast<std::uint32_t>(taken++);
    wr32(slot, rd32(item));
    wr32(slot + kReadItemEntryId, rd32(item + kReadItemEntryId));
  }
  TextListWindow::category_count.set(taken);
}

// The value of n picks the text and whether the dialog appears. kShowReadEntries loads the first
// entry of the table; another value loads group |n|. A negative n skips the dialog: -12, when it
// is not kShowReadEntries, reads group 12 and closes the window at once.
void run_text_list_window(std::int32_t category, std::int32_t n) {
  make_text_list_window();
  const std::uint32_t window = TextListWindow::window.get();
  game_call<GameFn::control_set_layer>(window, kTextListLayer);
  TextListWindow::mode.set(0);
  TextListWindow::current_entry.set(0);
  show_no_text();
  game_call<GameFn::build_text_list_controls>(window);
  UiControl(window).add_flags(kDialogRootFlags);
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kTextListFont);
  game_call<GameFn::set_text_colours>(kTextListTextColour, kTextListShadowColour);

  // Needed before the load with id -1, which reads the table without building it.
  rebuild_category_table(category);
  if (n == kShowReadEntries) {
    game_call<GameFn::load_library_entry_text>(category, -1);
  } else {
    // |n| as the guest's 32-bit arithmetic makes it.
    const std::uint32_t group =
        n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    read_group_entries(category, group);
  }
  if (n >= 0) {
    game_call<GameFn::push_pop_cursor>(kCursorPush);
    game_call<GameFn::run_modal_dialog>(window, 1u);
    game_call<GameFn::push_pop_cursor>(kCursorPop);
  }
  close_text_list_window();
}

void build_text_list_controls(std::uint32_t window) {
  for (std::uint32_t i = 0; i < kTextListButtonPlans.size(); ++i) {
    const TextListButtonPlan& plan = kTextListButtonPlans[i];
    const std::uint32_t button = new_text_list_block(kButtonBytes);
    game_call<GameFn::create_button>(button, window, plan.rect.x0, plan.rect.y0, plan.rect.x1,
                                     plan.rect.y1, bundle_picture(plan.normal),
                                     bundle_picture(plan.pressed), bundle_picture(plan.disabled),
                                     guest_address_of(plan.on_click));
    wr32(text_list_button_global(i), button);
  }
  const std::uint32_t mode_switch = new_text_list_control(window, kModeSwitchRect);
  add_control_entry(mode_switch, kMouseEventHandler, 0, GameFn::text_list_switch_mode);
  add_control_entry(mode_switch, kDrawHandler, 0, GameFn::text_list_switch_mode);
  for (std::uint32_t i = 0; i < kNumberBoxRects.size(); ++i)
    wr32(text_list_box_global(i), new_text_list_control(window, kNumberBoxRects[i]));
  // The navigation buttons stay disabled until draw_text_list_area knows the page and entry and
  // enables those that lead somewhere. The close button is left out, since it does not depend on
  // the position.
  for (const std::uint32_t i : {kPageBack, kPageForward, kEntryBack, kEntryForward})
    UiControl(rd32(text_list_button_global(i))).add_flags(kNavigationButtonFlags);
  for (std::uint32_t i = 0; i < kNumberBoxRects.size(); ++i)
    UiControl(rd32(text_list_box_global(i))).add_flags(kControlOpaque);
  const std::uint32_t area = new_text_list_control(window, kTextAreaRect);
  TextListWindow::text_area.set(area);
  UiControl(area).add_flags(kControlOpaque);
  add_control_entry(area, kDrawHandler, 0, GameFn::draw_text_list_area);
}

// The result is an address inside the library state, not a copy, so a caller sees the list as it
// stands at the time of reading.
std::uint32_t get_library_read_list(std::uint32_t library) { return library + LibraryState::kReadCountOffset; }

// Returns a plain 0 where the other handlers return kEventPassesOn, and frees nothing itself:
// run_text_list_window takes the window down after run_modal_dialog has returned.
std::int32_t text_list_close(std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }
