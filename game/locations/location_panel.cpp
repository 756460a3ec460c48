/*
 * Creates the controls of the bottom panel under a given root control and ties them to game
 * functions through handler entries. Controls that are needed later have their addresses stored in
 * game globals as they are made, and some steps read back what earlier ones stored, so the order
 * in build_location_panel matters. The slider is split into functions that take the strip and the
 * block source from the caller, so it can be built or activated apart from the rest of the panel.
 */
#include "game/locations/location_panel.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/location_screen_state.h"
#include "game/screen/frame_globals.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

struct PanelRect {
  std::int32_t x0, y0, x1, y1;
};

// The first mode button picture of the panel pictures bundle.
constexpr std::uint32_t kFirstModePicture = 13;

constexpr PanelRect kPanelRect = {0, 400, 639, 479};
constexpr PanelRect kGameMenuRect = {0, 421, 45, 479};
constexpr PanelRect kNextCharacterRect = {50, 426, 98, 477};
constexpr PanelRect kConfirmRect = {191, 427, 231, 474};
constexpr PanelRect kItemRowBackRect = {413, 427, 437, 475};
constexpr PanelRect kItemRowForwardRect = {438, 427, 462, 475};
constexpr PanelRect kSliderStripRect = {410, 401, 639, 420};
// Goes with the slider strip as parent, while build_location_panel makes the other rectangles
// under the screen root.
constexpr PanelRect kSliderKnobRect = {2, 2, 18, 21};
constexpr PanelRect kLabelLineRect = {0, 402, 409, 418};

// The three pictures of a button (normal, pressed, inactive).
constexpr std::array<std::uint32_t, 3> kGameMenuPictures = {1, 2, 1};
constexpr std::array<std::uint32_t, 3> kItemRowBackPictures = {9, 10, 11};
constexpr std::array<std::uint32_t, 3> kItemRowForwardPictures = {6, 7, 8};

// The mode buttons in the order of creation, with their places.
struct ModeButtonPlace {
  // Selects the button's record and pictures and is the value of its handler entries; it is not
  // the position in kModeButtonPlaces.
  std::uint32_t number;
  PanelRect rect;
};
// The numbers run 0, 2 down the left column and 3, 1 down the right one.
constexpr std::array<ModeButtonPlace, kLocationModeButtonCount> kModeButtonPlaces = {{
    {0, {108, 424, 147, 450}},
    {2, {108, 451, 147, 476}},
    {3, {148, 424, 188, 450}},
    {1, {148, 451, 188, 476}},
}};

// Three slots lie on each side of the scroll buttons: the third ends at 350 + 51 = 401, before the
// back button at 413, and the fourth starts at 474, after the forward button's end at 462.
constexpr std::array<std::int32_t, kLocationItemSlotCount> kItemSlotLefts = {242, 296, 350,
                                                                             474, 528, 582};
constexpr std::int32_t kItemSlotWidth = 51;
constexpr std::int32_t kItemSlotTop = 427;
constexpr std::int32_t kItemSlotBottom = 474;

// The caller values of the enter and leave entries of
// `control_cursor_enter_leave`, and of the root's right-button key entry.
constexpr std::uint32_t kCursorEnterValue = 0;
constexpr std::uint32_t kCursorLeaveValue = 1;
constexpr std::uint32_t kRightPressKeyValue = 255;
constexpr std::uint32_t kNoRoutine = 0;
constexpr std::uint32_t kSliderKnobKeeps = 1;

// Has the signature that activate_slider expects of its block source, so add_slider can pass it on
// as it is.
std::uint32_t new_panel_block(std::uint32_t bytes) {
  return mem_alloc_2_or_fail(GameFn::build_location_panel, bytes);
}

std::uint32_t new_panel_control(std::uint32_t parent, const PanelRect& rect,
                                std::uint32_t keep = 0) {
  return game_call<GameFn::create_control>(new_panel_block(UiControl::kBytes), parent, rect.x0,
                                           rect.y0, rect.x1, rect.y1, keep);
}

// The pictures are fetched last first.
std::uint32_t new_panel_button(std::uint32_t parent, const PanelRect& rect,
                               const std::array<std::uint32_t, 3>& items, GameFn action) {
  // The block is taken before the pictures are fetched. Separate statements fix this order, which
  // C++ would not do for the arguments of a single call.
  const std::uint32_t button = new_panel_block(kButtonBytes);
  const std::uint32_t inactive = panel_picture(items[2]);
  const std::uint32_t pressed = panel_picture(items[1]);
  const std::uint32_t normal = panel_picture(items[0]);
  return game_call<GameFn::create_button>(button, parent, rect.x0, rect.y0, rect.x1, rect.y1,
                                          normal, pressed, inactive, guest_address_of(action));
}

// Compares the first word of each item record with the slider's id; an empty row gives false.
bool item_row_holds_slider() {
  const std::uint32_t items = kLocationPanelItems.get();
  for (std::uint32_t i = 0; i < kLocationPanelItemCount.get(); ++i)
    if (rd32(items + i * kLocationPanelItemBytes) == kSliderItem) return true;
  return false;
}

void add_root_handlers(std::uint32_t root) {
  add_control_entry(root, kMouseFreeHandler, 0, GameFn::hover_location_view);
  add_control_entry(root, kReleaseHandler, 0, GameFn::handle_view_click);
  add_control_entry(root, kMouseEventHandler, 0, GameFn::handle_view_click);
  // The key entry below names the same routine with value 0, so 255 tells a right press apart from
  // a key.
  add_control_entry(root, kRightPressHandler, kRightPressKeyValue, GameFn::location_key_command);
  add_control_entry(root, kKeyHandler, 0, GameFn::location_key_command);
  add_control_entry(root, kMouseHeldHandler, 0, GameFn::drag_location_object);
}

void add_mode_buttons(std::uint32_t root) {
  for (const ModeButtonPlace& place : kModeButtonPlaces) {
    // The record is found by the button's number, so the order of creation can differ from the
    // order of the table.
    const std::uint32_t entry = kLocationModeButtons + place.number * kLocationModeButtonBytes;
    const std::uint32_t button = new_panel_control(root, place.rect);
    wr32(entry, button);
    // Each number owns two pictures in a row, counted from 13: number 2 gets 13 + 2 * 2 = 17 and
    // then 18.
    wr32(entry + 4, panel_picture(kFirstModePicture + 2 * place.number));
    wr32(entry + 8, panel_picture(kFirstModePicture + 2 * place.number + 1));
    add_control_entry(button, kMouseEventHandler, place.number, GameFn::mode_button_click);
    add_control_entry(button, kDrawHandler, place.number, GameFn::draw_mode_buttons);
  }
}

void add_item_slots(std::uint32_t root) {
  for (std::uint32_t i = 0; i < kLocationItemSlotCount; ++i) {
    const PanelRect rect = {kItemSlotLefts[i], kItemSlotTop, kItemSlotLefts[i] + kItemSlotWidth,
                            kItemSlotBottom};
    wr32(kLocationItemSlots + 4 * i, new_panel_control(root, rect));
  }
  // The second pass reads the addresses back from the table, so all slots exist before the first
  // one gets a handler.
  for (std::uint32_t i = 0; i < kLocationItemSlotCount; ++i) {
    const std::uint32_t slot = rd32(kLocationItemSlots + 4 * i);
    add_control_entry(slot, kMouseEventHandler, i, GameFn::item_slot_click);
    add_control_entry(slot, kReleaseHandler, i, GameFn::item_slot_click);
    add_control_entry(slot, kDrawHandler, i, GameFn::draw_item_slot);
    add_control_entry(slot, kEnterHandler, i, GameFn::hover_item_slot);
    // The leave entry carries routine 0 where the other entries name a game function.
    add_control_entry_at(slot, kLeaveHandler, 0, kNoRoutine);
  }
}

// One routine serves both entries and tells them apart by the value, 0 for entering and 1 for
// leaving.
void add_cursor_enter_leave(std::uint32_t control) {
  add_control_entry(control, kEnterHandler, kCursorEnterValue, GameFn::control_cursor_enter_leave);
  add_control_entry(control, kLeaveHandler, kCursorLeaveValue, GameFn::control_cursor_enter_leave);
}

// Spans the panel from its top left corner to one column before the first item slot, so a slot
// starting at 242 ends it at 241. The panel control and the slot table are read from their
// globals, so both must be filled in first. The area overlaps the menu, next character, mode and
// confirm controls, which are made earlier.
void add_left_panel_area(std::uint32_t root) {
  const UiControl panel(kLocationPanelControl.get());
  const std::uint32_t first_slot = rd32(kLocationItemSlots);
  const PanelRect rect = {rds16(panel.placement()), rds16(panel.placement() + 2),
                          rds16(first_slot + 24) - 1,
                          static_cast<std::int32_t>(rd32(kScreenHeight)) - 1};
  add_cursor_enter_leave(new_panel_control(root, rect));
}

void add_slider(std::uint32_t root) {
  const std::uint32_t strip = create_slider_strip(new_panel_block(UiControl::kBytes), root);
  kLocationSliderStrip.set(strip);
  if (item_row_holds_slider()) activate_slider(strip, new_panel_block);
  // Tests the knob and not the item, so the strip is also covered when activation found no block
  // for a knob.
  if (kLocationSliderKnob.get() == 0) cover_slider_strip(strip);
}

}  // namespace

std::uint32_t create_slider_strip(std::uint32_t block, std::uint32_t parent) {
  if (block == 0) return 0;
  return game_call<GameFn::create_control>(block, parent, kSliderStripRect.x0, kSliderStripRect.y0,
                                           kSliderStripRect.x1, kSliderStripRect.y1, 0u);
}

void activate_slider(std::uint32_t strip, std::uint32_t (*new_block)(std::uint32_t bytes)) {
  add_cursor_enter_leave(strip);
  add_control_entry(strip, kMouseEventHandler, 0, GameFn::update_slider_knob);
  add_control_entry(strip, kMouseHeldHandler, 0, GameFn::update_slider_knob);
  const std::uint32_t block = new_block(UiControl::kBytes);
  // The strip keeps its handlers here, and the knob global keeps its former value; a caller that
  // tests it afterwards must have cleared it.
  if (block == 0) return;
  const UiControl knob(game_call<GameFn::create_control>(block, strip, kSliderKnobRect.x0,
                                                         kSliderKnobRect.y0, kSliderKnobRect.x1,
                                                         kSliderKnobRect.y1, kSliderKnobKeeps));
  kLocationSliderKnob.set(knob.address());
  knob.add_flags(kControlMoved);
  add_control_entry(knob.address(), kDrawHandler, 0, GameFn::draw_slider_knob);
}

void cover_slider_strip(std::uint32_t strip) {
  // The picture starts one column right of the strip's left edge: a strip at 410 gets it at 411.
  draw_panel_picture(rds16(strip + 24) + 1, rds16(strip + 26), kSliderCoverPicture);
}

void build_location_panel(std::uint32_t root) {
  add_root_handlers(root);

  const UiControl panel(new_panel_control(root, kPanelRect));
  kLocationPanelControl.set(panel.address());
  // The background must go down before add_slider runs, since the slider cover lies inside the
  // panel and would be painted over.
  draw_panel_picture(rds16(panel.placement()), rds16(panel.placement() + 2),
                     kPanelBackgroundPicture);

  new_panel_button(root, kGameMenuRect, kGameMenuPictures, GameFn::open_game_menu);

  const std::uint32_t next_character = new_panel_control(root, kNextCharacterRect);
  // Two 32-bit copies carry 8 bytes, room for four 16-bit values, from the placement to the
  // absolute rectangle.
  for (std::uint32_t offset = 0; offset < 8; offset += 4)
    wr32(UiControl(next_character).absolute_rectangle() + offset,
         rd32(UiControl(next_character).placement() + offset));
  kLocationNextCharacterButton.set(next_character);
  add_control_entry(next_character, kMouseEventHandler, 0, GameFn::next_player_character);

  add_mode_buttons(root);

  add_control_entry(new_panel_control(root, kConfirmRect), kMouseEventHandler, 0,
                    GameFn::panel_confirm_click);

  add_item_slots(root);
  add_left_panel_area(root);

  kLocationItemRowBack.set(
      new_panel_button(root, kItemRowBackRect, kItemRowBackPictures, GameFn::item_row_scroll_back));
  kLocationItemRowForward.set(new_panel_button(root, kItemRowForwardRect, kItemRowForwardPictures,
                                               GameFn::item_row_scroll_forward));
  // add_slider reads this to learn whether a knob was made; a value left from an earlier build
  // would keep the strip uncovered.
  kLocationSliderKnob.set(0);
  add_slider(root);

  const std::uint32_t label = new_panel_control(root, kLabelLineRect);
  kLocationLabelLine.set(label);
  // The entry holds the address of the label variable, not its present content, so a new label
  // needs no new entry.
  add_control_entry(label, kDrawHandler, kLocationSliderLabel.address(), GameFn::draw_panel_label);
}
