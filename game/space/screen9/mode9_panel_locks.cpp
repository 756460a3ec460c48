/*
 * Switches two buttons on each built mode-9 panel between locked and unlocked, then requests the
 * redraw that makes the frame loop draw its panel again.
 */
#include "game/space/screen9/mode9_panel_locks.h"

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// The button that leaves the space screens, and the one that answers a
// locked panel.
constexpr std::uint32_t kLeaveButton = 0;
constexpr std::uint32_t kLockedButton = 2;

void set_locked(bool locked) {
  const Mode9Screen screen(kMode9ScreenPointer.get());
  if (screen.address() != 0) {
    // Unlocking stores 0, which the frame loop's `call_element_routine` takes as no routine.
    const std::uint32_t routine = locked ? guest_address_of(GameFn::space_locked_panel_click) : 0;
    for (std::uint32_t index = 0; index < Mode9Screen::kPanels; ++index) {
      const SpacePanel panel = screen.panel(index);
      // A panel whose element array is not allocated has no buttons to change.
      if (panel.elements().get() == 0) continue;
      panel_element(panel, kLeaveButton).active().set(locked ? 0 : 1);
      const PanelElement locked_button = panel_element(panel, kLockedButton);
      locked_button.active().set(locked ? 1 : 0);
      locked_button.last_click_routine().set(routine);
    }
  }
  SpaceFrameState::redraw_request.set(1);
}

}  // namespace

void mode9_lock_panels() { set_locked(true); }

void mode9_unlock_panels() { set_locked(false); }
