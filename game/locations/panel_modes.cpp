/*
 * Switches the location screen between look, walk, talk and use, on a press of a mode button, a
 * key or the right mouse button. The mode is a small signed value in guest memory; the handlers
 * change it first, and show_panel_mode then brings buttons, held item and cursor in line with it.
 * A step by the right button is turned into the same letters that the keys give, so both pass
 * through select_mode_by_letter. Walk mode also depends on the walking-off byte of the current
 * location, which is read afresh at each use.
 */
#include "game/locations/panel_modes.h"

#include <array>
#include <optional>

#include "game/binding/game_function.h"
#include "game/crt/character_classes.h"
#include "game/debug/mouse_input.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/location_screen_state.h"
#include "game/locations/panel_item_slots.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kModeGoesOn = -1;
constexpr std::int32_t kModeTaken = -2;

// The walk button: its normal picture, and the one it shows while disabled.
constexpr std::uint32_t kWalkButtonPicture = 15;
constexpr std::uint32_t kWalkButtonInactivePicture = 21;

// Class bits of the library's table that send a key code through `toupper`.
constexpr std::uint8_t kUpperCasedClasses = 0xE0;
// The right button's case table in the game's code: one entry per mode.
constexpr std::uint32_t kRightButtonCases = 0x439078;

constexpr std::uint32_t kEscape = 27;
constexpr std::uint32_t kSpace = 32;
constexpr std::uint32_t kBackspace = 8;
constexpr std::uint32_t kNextPlayerCharacter = 1;

// A mode button: its control and its two pictures.
struct ModeButton {
  std::uint32_t entry;
  // The address read here can be 0 when the button has no control, so it is tested before any
  // field of the control is used.
  UiControl control() const { return UiControl(rd32(entry)); }
  GuestField<std::uint32_t> normal() const { return GuestField<std::uint32_t>{entry + 4}; }
  GuestField<std::uint32_t> selected() const { return GuestField<std::uint32_t>{entry + 8}; }
};
// The mode is used as an index without a check, so callers must keep it below
// kLocationModeButtonCount.
constexpr ModeButton mode_button(std::uint32_t mode) {
  return {kLocationModeButtons + mode * kLocationModeButtonBytes};
}

std::int8_t panel_mode() { return kLocationPanelMode.get(); }
void set_panel_mode(std::int8_t mode) { kLocationPanelMode.set(mode); }
bool walking_off() { return rd8(current_location() + kLocationWalkingOff) != 0; }

// Without a tick control the panel counts as unlocked; the test for 0 has to come before the flag
// byte is read through that address.
bool panel_locked() {
  const std::uint32_t tick_control = kLocationTickControl.get();
  return tick_control != 0 &&
         (rd8(tick_control + kLocationTickControlFlags) & kLocationPanelLockBit) != 0;
}

// Buttons, held item, cursor stack and cursor brought in line with the
// panel mode.
void show_panel_mode() {
  game_call<GameFn::draw_mode_buttons>(0, 0, 0);
  // Putting an item back restores the normal cursor, so this must happen before the mode's cursor
  // is set below. In use mode the item stays held.
  if (panel_mode() != kUseMode) put_held_item_back();
  // The call in the condition does all the work; it repeats until its result, read as signed,
  // falls below 1.
  while (static_cast<std::int32_t>(game_call<GameFn::push_pop_cursor>(0)) >= 1) {
  }
  game_call<GameFn::set_cursor_kind>(std::int32_t{panel_mode()}, 0u);
}

// The key code of a key event, or of the right button's step to the next
// mode; none for another kind or a mode outside 0 to 3.
std::optional<std::uint32_t> command_code(std::uint32_t entry, std::uint32_t event) {
  const std::uint8_t kind = UiHandler(entry).kind().get();
  if (kind == kKeyHandler) {
    const std::uint32_t code = rd32(event);
    // Only the low byte chooses the class, while toupper receives the whole code.
    if (!in_class_table(static_cast<std::uint8_t>(code), kUpperCasedClasses)) return code;
    return game_call<GameFn::toupper>(code);
  }
  const std::int8_t mode = panel_mode();
  // The range test guards the table read below: mode 2 reads the word at 0x439080, but a negative
  // mode would read in front of the table.
  if (kind != kRightPressHandler || mode < 0 || mode >= kPanelModeCount) return std::nullopt;
  std::optional<std::uint32_t> code;
  const auto key_case = [&code](GameFn body, std::uint32_t (*give)()) {
    return guest_case(guest_address_of(body), [&code, give] { code = give(); });
  };
  // The table word is the address of one of the four bodies, and the matching case runs. The table
  // in guest memory, not the order of the cases here, decides which letter follows which mode.
  guest_switch(rd32(kRightButtonCases + 4 * static_cast<std::uint32_t>(mode)),
               key_case(GameFn::location_key_case_use, &location_key_case_use),
               key_case(GameFn::location_key_case_walk, &location_key_case_walk),
               key_case(GameFn::location_key_case_talk, &location_key_case_talk),
               key_case(GameFn::location_key_case_look, &location_key_case_look));
  return code;
}

void select_mode_by_letter(std::uint32_t code) {
  switch (code) {
    case 'L':
      set_panel_mode(kLookMode);
      break;
    case 'W':
      // Where walking is off the key leaves the mode as it was, whereas a press on the walk button
      // ends in use mode.
      if (!walking_off()) set_panel_mode(kWalkMode);
      break;
    case 'T':
      set_panel_mode(kTalkMode);
      break;
    case 'U':
      set_panel_mode(kUseMode);
      // show_panel_mode leaves a held item alone in use mode, so choosing use by letter has to put
      // it back here. A press on the use button does not, and keeps the item held.
      put_held_item_back();
      break;
    default:
      break;
  }
}

}  // namespace

void put_held_item_back() {
  if (const std::uint32_t held = kLocationHeldItem.get(); held != 0) put_item_back(PanelItem(held));
}

void set_walk_mode_enabled(std::uint8_t enable) {
  const ModeButton walk = mode_button(kWalkMode);
  const std::uint32_t control = rd32(walk.entry);
  if (enable != 0) {
    walk.normal().set(panel_picture(kWalkButtonPicture));
    if (control != 0) UiControl(control).clear_flags(kControlDisabled);
    return;
  }
  // The mode must not stay on a button that is being disabled; the other modes are kept.
  if (panel_mode() == kWalkMode) set_panel_mode(kLookMode);
  const std::uint32_t inactive = panel_picture(kWalkButtonInactivePicture);
  walk.normal().set(inactive);
  walk.selected().set(inactive);
  // Only the flags need the control. The pictures belong to the table entry and are set even when
  // the control is 0.
  if (control != 0) UiControl(control).add_flags(kControlDisabled | kControlRedraw);
}

std::int32_t draw_mode_buttons(std::uint32_t, std::uint32_t, std::uint32_t) {
  for (std::uint32_t mode = 0; mode < kLocationModeButtonCount; ++mode) {
    const ModeButton button = mode_button(mode);
    const UiControl control = button.control();
    if (control.address() == 0) continue;
    // Compared as signed numbers, so a negative mode matches no button and all of them get their
    // normal picture.
    const bool selected = static_cast<std::int32_t>(mode) == panel_mode();
    const std::int32_t x0 = control.left().get();
    const std::int32_t y0 = control.top().get();
    game_call<GameFn::draw_picture>(x0, y0,
                                    selected ? button.selected().get() : button.normal().get());
    game_call<GameFn::mark_rect_dirty>(x0, y0, std::int32_t{control.right().get()},
                                       std::int32_t{control.bottom().get()});
  }
  return kModeGoesOn;
}

std::int32_t mode_button_click(std::uint32_t, std::uint32_t entry, std::uint32_t event) {
  // Without an event the entry is not read and may be 0; the stored mode is then only checked and
  // shown again.
  if (event != 0)
    set_panel_mode(static_cast<std::int8_t>(UiHandler(entry).caller_value().get()));
  // Tested after the mode is stored, so it also corrects a walk mode that was already set when the
  // call comes without an event.
  if (panel_mode() == kWalkMode && walking_off()) set_panel_mode(kUseMode);
  show_panel_mode();
  return kModeTaken;
}

std::int32_t location_key_command(std::uint32_t control, std::uint32_t entry,
                                  std::uint32_t event) {
  // The lock is tested before the key is looked at, so even Esc is swallowed while it is set.
  if (panel_locked()) return kModeTaken;
  const std::optional<std::uint32_t> code = command_code(entry, event);
  if (!code) return kModeTaken;
  switch (*code) {
    case kEscape:
      return static_cast<std::int32_t>(game_call<GameFn::open_game_menu>(0, 0, 0));
    case kSpace:
      game_call<GameFn::refresh_location_objects>(kNextPlayerCharacter);
      return kModeTaken;
    case kBackspace:
      game_call<GameFn::dialogue_play_voice>();
      return kModeTaken;
    default:
      break;
  }
  select_mode_by_letter(*code);
  // Keys without a mode, such as X, get here too: the mode stays, but outside use mode a held item
  // still goes back.
  show_panel_mode();
  // Label and cursor worked out again as for a pointer at the corner.
  const GuestFrame pointer(kMouseInputBytes);
  const std::array<std::uint8_t, kMouseInputBytes> cleared{};
  guest_copy_in(pointer.address(), cleared.data(), cleared.size());
  game_call<GameFn::hover_location_view>(control, entry, pointer.address());
  return kModeTaken;
}

std::uint32_t location_key_case_use() { return 'U'; }
// With walking off, W would leave the mode unchanged in select_mode_by_letter and the right button
// would stick there, so the step skips walk and goes to talk.
std::uint32_t location_key_case_walk() { return walking_off() ? 'T' : 'W'; }
std::uint32_t location_key_case_talk() { return 'T'; }
std::uint32_t location_key_case_look() { return 'L'; }
