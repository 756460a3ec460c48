/*
 * Builds the game menu's controls as children of one sprite. Constant tables describe the plain
 * controls, and `make_plain_control` turns each into a control with its handlers and flags.
 * Buttons with pictures go through `make_button`, which takes them from the menu's picture bundle,
 * so the global of that bundle must be set before the build. Controls that other code has to find
 * again are stored in guest globals, where 0 stands for a control that was not built.
 */
#include <algorithm>
#include <span>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/shell/control_entries.h"
#include "game/records/ui_control.h"
#include "game/shell/memory.h"
#include "game/shell/menu_control_parts.h"
#include "game/shell/menu_controls.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"

namespace {

// x0, y0, x1, y1 relative to the menu's sprite.
struct MenuRectangle {
  // Two corners, not a corner and a size: the load button's 45, 253, 147, 271 spans 102 by 18.
  std::int32_t x0, y0, x1, y1;
};

// One event kind and the routine that answers it; a control may have several of these.
struct MenuHandler {
  std::uint8_t kind;
  GameFn routine;
};

// A plain control: its handlers, the flags it gets, and the global that
// holds it (0: none).
struct PlainMenuControl {
  MenuRectangle rectangle;
  std::span<const MenuHandler> handlers;
  // Added after the control has been created, on top of the flags it already has.
  std::uint32_t flags;
  // `redraw_menu_control`, for one, finds the panel through its global.
  std::uint32_t global;
};

constexpr MenuHandler kLoadHandlers[] = {{kMouseEventHandler, GameFn::menu_load_button}};
constexpr MenuHandler kSaveHandlers[] = {{kMouseEventHandler, GameFn::menu_save_button}};
constexpr MenuHandler kRestartHandlers[] = {{kMouseEventHandler, GameFn::menu_restart_button}};
constexpr MenuHandler kQuitHandlers[] = {{kMouseEventHandler, GameFn::menu_quit_button}};
constexpr MenuHandler kVolumeHandlers[] = {{kMouseEventHandler, GameFn::menu_volume_button}};
// One routine takes both the mouse events and the held mouse, so it can be called repeatedly
// during one press.
constexpr MenuHandler kPanelHandlers[] = {{kDrawHandler, GameFn::menu_panel_draw},
                                          {kMouseEventHandler, GameFn::menu_panel_click},
                                          {kMouseHeldHandler, GameFn::menu_panel_click}};
// The panel's click routine also serves this box, so it cannot take for granted that its control
// is the panel.
constexpr MenuHandler kCancelBoxHandlers[] = {{kMouseEventHandler, GameFn::menu_panel_click}};
constexpr MenuHandler kLightsHandlers[] = {{kDrawHandler, GameFn::menu_lights_draw}};
constexpr MenuHandler kStatusLineHandlers[] = {{kDrawHandler, GameFn::menu_status_draw}};

constexpr PlainMenuControl kLoadButton{{45, 253, 147, 271}, kLoadHandlers, 0, 0};
constexpr PlainMenuControl kSaveButton{{271, 254, 372, 271}, kSaveHandlers, 0, 0};
constexpr PlainMenuControl kRestartButton{{45, 284, 146, 301}, kRestartHandlers, 0, 0};
constexpr PlainMenuControl kQuitButton{{273, 284, 374, 301}, kQuitHandlers, 0, 0};
constexpr PlainMenuControl kVolumeButton{{34, 321, 176, 363}, kVolumeHandlers, 0, 0};
constexpr PlainMenuControl kPanel{
    {62, 40, 358, 245}, kPanelHandlers, kControlLayerGuard | kControlRedraw, kMenuPanel};
constexpr PlainMenuControl kCancelBox{{166, 268, 257, 285}, kCancelBoxHandlers, 0, 0};
constexpr PlainMenuControl kLightsControl{
    {5, 5, 10, 10}, kLightsHandlers, kControlLayerGuard, kMenuLightsControl};
constexpr PlainMenuControl kStatusLine{
    {216, 21, 376, 37}, kStatusLineHandlers, kControlLayerGuard, 0};

constexpr MenuRectangle kSwitchButton{34, 369, 176, 411};
constexpr MenuRectangle kLevelButton{184, 322, 384, 365};
constexpr MenuRectangle kResumeButton{264, 430, 384, 471};
// The button takes this item and the next, 16 and 17.
constexpr std::uint32_t kResumePicture = 16;
// The same item at every level. Only the level button, which is also the only one disabled here,
// has a third picture.
constexpr std::uint32_t kLevelThirdPicture = 28;
// Because 0 means none, item 0 of the bundle cannot serve as a third picture.
constexpr std::uint32_t kNoThirdPicture = 0;
constexpr std::uint32_t kPlainControlFlag = 0;

// The location's second and third object lists: while either holds
// something, the level cannot be changed.
constexpr std::uint32_t kLevelLockingLists[] = {kLocationObjectLists + 4, kLocationObjectLists + 8};

// A zeroed block of `bytes` for a control, or 0 when there is none.
std::uint32_t allocate_control(std::uint32_t bytes) {
  // `mem_alloc_2` reads only the size; the two zeros fill its unread arguments.
  return game_call<GameFn::mem_alloc_2>(bytes, 0u, 0u);
}

void make_plain_control(std::uint32_t parent, const PlainMenuControl& made) {
  const std::uint32_t control = allocate_control(UiControl::kBytes);
  // Written before the check, so that a failed allocation leaves 0 in the global and not the
  // address of a control from an earlier menu.
  if (made.global != 0) wr32(made.global, control);
  if (control == 0) return;
  const MenuRectangle& r = made.rectangle;
  game_call<GameFn::create_control>(control, parent, r.x0, r.y0, r.x1, r.y1, kPlainControlFlag);
  // Creation comes first, since the entries and flags belong to the control it sets up.
  for (const MenuHandler& handler : made.handlers)
    add_control_entry(control, handler.kind, 0, handler.routine);
  UiControl(control).add_flags(made.flags);
}

// A push button whose first two pictures are the items `first_picture` and
// the one after it; 0 when it cannot be allocated.
std::uint32_t make_button(std::uint32_t parent, const MenuRectangle& r, std::uint32_t first_picture,
                          std::uint32_t third_picture, GameFn routine) {
  // A button needs a block of its own size, not that of a plain control.
  const std::uint32_t button = allocate_control(kButtonBytes);
  if (button == 0) return 0;
  // Without a third picture the button is given 0, and the bundle is not asked for an item.
  const std::uint32_t third = third_picture == kNoThirdPicture ? 0 : menu_picture(third_picture);
  // The routine is handed over as a guest address at creation, where plain controls get theirs
  // through `add_control_entry`.
  game_call<GameFn::create_button>(button, parent, r.x0, r.y0, r.x1, r.y1,
                                   menu_picture(first_picture), menu_picture(first_picture + 1),
                                   third, guest_address_of(routine));
  return button;
}

// True when the first word of either list is not 0 in the current location's record.
bool level_locked() {
  const std::uint32_t location = current_location();
  return std::ranges::any_of(kLevelLockingLists,
                             [location](std::uint32_t list) { return rd32(location + list) != 0; });
}

void make_option_buttons(std::uint32_t parent) {
  // The setting is reduced to 0 or 1 because it indexes a table of two: a stored 7 gives 1, hence
  // pictures 14 and 15.
  const std::uint32_t switch_value = rd8(kMenuSwitchSetting) == 0 ? 0 : 1;
  wr32(kMenuSwitchButton, make_button(parent, kSwitchButton, kSwitchPictures[switch_value],
                                      kNoThirdPicture, GameFn::menu_switch_option_button));
  // Keeps the index inside the table of three: a stored 9 is shown as level 2 with pictures 10 and
  // 11, while the setting itself stays 9.
  const std::uint32_t level = std::min(rd32(kMenuLevelSetting), 2u);
  const std::uint32_t level_button =
      make_button(parent, kLevelButton, kLevelPictures[level], kLevelThirdPicture,
                  GameFn::menu_level_option_button);
  wr32(kMenuLevelButton, level_button);
  // The lists are looked at once, during the build. The check for 0 keeps the flag from being
  // written through a null control.
  if (level_button != 0 && level_locked()) UiControl(level_button).add_flags(kControlDisabled);
}

}  // namespace

// Any `with_save` other than 0 adds both the save and the resume button; the other controls are
// built either way.
void build_game_menu_controls(std::uint32_t parent, std::uint32_t with_save) {
  make_plain_control(parent, kLoadButton);
  if (with_save != 0) make_plain_control(parent, kSaveButton);
  make_plain_control(parent, kRestartButton);
  make_plain_control(parent, kQuitButton);
  make_plain_control(parent, kVolumeButton);
  make_option_buttons(parent);
  // The global is cleared when the button is left out, so no address from an earlier menu remains
  // in it.
  wr32(kMenuResumeButton, with_save == 0
                              ? 0
                              : make_button(parent, kResumeButton, kResumePicture, kNoThirdPicture,
                                            GameFn::menu_resume_button));
  make_plain_control(parent, kPanel);
  make_plain_control(parent, kCancelBox);
  make_plain_control(parent, kLightsControl);
  make_plain_control(parent, kStatusLine);
}
