/*
 * Switches the AI's control of the player's ship on or off and holds the lock that freezes that
 * choice. Modes 0 and 1 keep the panel toggle and the ship's flag in step, and do nothing while
 * the lock is set. Modes 2 and 3 set and clear the lock without touching the toggle.
 */
#include "game/space/scene/player_ai_control.h"

#include "game/binding/game_function.h"
#include "game/shell/own_debug_line.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/display_view.h"
#include "game/space/scene/panel_primitives.h"

namespace {

constexpr std::uint32_t kControlOff = 0;
constexpr std::uint32_t kControlOn = 1;
constexpr std::uint32_t kControlLock = 2;
constexpr std::uint32_t kControlUnlock = 3;
constexpr std::uint32_t kToggleElement = 39;
constexpr std::uint32_t kFlightControlFloats = 3;
// The system profile under which unlocking starts the pending program.
constexpr std::int32_t kProgramProfile = 4;

ShipRecord player_ship() { return ShipRecord(ShipList(kShipListPointer.get()).player().get()); }

// The draw call gets the middle of the picture area: left 100 and width 40 give x 120.
void show_toggle(const PanelToggleItem& toggle, bool on) {
  const PanelItemRect rect = toggle.rect();
  game_call<GameFn::draw_picture_clipped>(
      rect.left().get() + (toggle.picture_width().get() >> 1),
      rect.top().get() + (toggle.picture_height().get() >> 1),
      on ? toggle.on_bitmap().get() : toggle.off_bitmap().get());
  mark_dirty(rect.left().get(), rect.top().get() - 1, rect.right().get(), rect.bottom().get());
}

void switch_control(bool on) {
  if (DisplaySlotState::control_lock.get() != 0) return;
  const PanelToggleItem toggle(display_view_item(kToggleElement));
  // Only the drawing depends on the view being shown; the toggle's state is stored either way, so
  // it agrees with the ship when the view returns.
  if (display_view_shown()) show_toggle(toggle, on);
  toggle.on().set(on ? 1 : 0);
  const ShipRecord ship = player_ship();
  ship.ai_on().set(on ? 1 : 0);
  // Runs in both directions, so a running program's rules do not outlast a switch on either.
  if (ship.ai_program().get() != 0) game_call<GameFn::ai_abandon_rules>(ship.ai_program().get());
  if (on) return;
  // Zeroed only when going off, so that no flight input set earlier stays in force.
  for (std::uint32_t index = 0; index < kFlightControlFloats; ++index)
    ship.flight_control(index).set(0.0F);
}

void unlock() {
  if (AiInterpreterState::player_handed_over.get() != 0 &&
      kCurrentSystemProfile.get() == kProgramProfile)
    game_call<GameFn::ai_start_pending_program>(player_ship().ai_program().get());
  DisplaySlotState::control_lock.set(0);
}

}  // namespace

void player_ai_control_set(std::uint32_t mode) {
  switch (mode) {
    case kControlOff:
      switch_control(false);
      break;
    case kControlOn:
      switch_control(true);
      break;
    case kControlLock:
      // A flag, not a count: one unlock ends any number of locks.
      DisplaySlotState::control_lock.set(1);
      break;
    case kControlUnlock:
      unlock();
      break;
    default:
      debug_line_of_own_format("player AI control: no mode %d\n", mode);
      break;
  }
}
