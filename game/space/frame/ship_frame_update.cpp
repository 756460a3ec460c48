/*
 * Takes one ship through one frame: timed events first, then steering, combat, fading, drawing and
 * running effects. Steering comes before combat so that the goal and speed it orders are there
 * when the combat step flies the ship. Most stages are guarded by a field of the ship record that
 * is 0 when there is nothing to do. Drawing leaves the ship's screen rectangle in the shared
 * DrawBounds, from which the selection marker is placed straight afterwards.
 */
#include "game/space/frame/ship_frame_update.h"

#include "game/binding/game_function.h"
#include "game/records/render_object_records.h"
#include "game/records/game_clock.h"
#include "game/records/ai_program_records.h"
#include "game/space/frame/kind6_step.h"
#include "game/space/scanner/scanner_records.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// The performance step runs while these bits of the step counter's low byte
// are clear; the counter goes back to 0 at kPerformanceStepWrap. Nothing
// advances the counter, so the step runs on every frame.
constexpr std::int32_t kPerformanceStepSkipBits = 0x0A;
constexpr std::int32_t kPerformanceStepWrap = 100;

constexpr std::uint8_t kPartGroupShipKind = 9;
// The flags are tested through their highest byte, so the mask is shifted down by 24 bits to
// match.
constexpr std::uint8_t kPartVisibilityBit = static_cast<std::uint8_t>(kShipPartVisibility >> 24);

// The marker square: drawn around a ship seen smaller than this in both
// directions, with its centre further than kSquareMargin inside the view.
constexpr std::int32_t kSquareLargestSize = 20;
constexpr std::int32_t kSquareMargin = 10;
constexpr std::int32_t kMarkerSquareHalfSide = 2;

void step_performance(const ShipRecord& ship) {
  const std::int32_t steps = ship.performance_steps().get();
  if ((steps & kPerformanceStepSkipBits) == 0)
    game_call<GameFn::ship_update_performance>(ship.address());
  // Uses the value read before the performance call, not one that the call may have left.
  if (steps >= kPerformanceStepWrap) ship.performance_steps().set(0);
}

// Both are needed: computer control switched on and the ship handed over to its program.
bool player_flown_by_its_program() {
  return Mode7Screen(kMode7ScreenPointer.get()).computer_control().get() != 0 &&
         AiInterpreterState::player_handed_over.get() != 0;
}

// The player's ship takes the decision step only while its program flies it; otherwise it just
// gets a target if it has none and runs an active program. All other ships always take the
// decision step.
void steer(const ShipRecord& ship) {
  if (ship.kind().get() == kPlayerShipKind && !player_flown_by_its_program()) {
    if (ship.target().get() == 0) game_call<GameFn::ship_find_target>(ship.address());
    // The interpreter is given the address of the program, not of the ship.
    if (ship.ai_on().get() != 0 && ship.ai_program().get() != 0)
      game_call<GameFn::run_ship_ai>(ship.ai_program().get());
    return;
  }
  if (ship.kind().get() == kPartGroupShipKind && (ship.flag_byte(3).get() & kPartVisibilityBit) != 0)
    game_call<GameFn::ship_update_part_visibility>(ship.address(), 0u);
  game_call<GameFn::ship_update_step>(ship.address());
}

bool marks_selected_ship(const ShipRecord& ship) {
  return ship.address() == ShipList(kShipListPointer.get()).selected().get() &&
         kScannerBoxAllowed.get() != 0 && kSelectedShipMarker.get() != 0;
}

// A 5 x 5 outline around the centre of the ship's drawn rectangle, straight
// into the frame.
void draw_marker_square(const ShipRecord& ship) {
  // The rectangle belongs to the object drawn last, so this must run before anything else is drawn
  // in 3D.
  const std::int32_t width = DrawBounds::greatest_sx.get() - DrawBounds::least_sx.get();
  const std::int32_t height = DrawBounds::greatest_sy.get() - DrawBounds::least_sy.get();
  if (width >= kSquareLargestSize || height >= kSquareLargestSize) return;
  const SpaceViewLayout& view = kSpaceViewLayout;
  // The bounds are relative to the view: from 100 to 112 with the view's left edge at 8, the
  // centre is 100 + 8 + 6 = 114 and the square spans 112 to 116.
  const std::int32_t x = DrawBounds::least_sx.get() + view.left().get() + (width >> 1);
  const std::int32_t y = DrawBounds::least_sy.get() + view.top().get() + (height >> 1);
  // The margin is wider than the square's half side, so the outline stays wholly inside the view.
  if (x <= view.left().get() + kSquareMargin || x >= view.right().get() - kSquareMargin) return;
  if (y <= view.top().get() + kSquareMargin || y >= view.bottom().get() - kSquareMargin) return;
  const std::int32_t colour = ship.colour().get();
  const std::int32_t x1 = x - kMarkerSquareHalfSide, x2 = x + kMarkerSquareHalfSide;
  const std::int32_t y1 = y - kMarkerSquareHalfSide, y2 = y + kMarkerSquareHalfSide;
  game_call<GameFn::draw_vline>(x1, y1, y2, colour);
  game_call<GameFn::draw_vline>(x2, y1, y2, colour);
  game_call<GameFn::fill_hspan>(y1, x1, x2, colour);
  game_call<GameFn::fill_hspan>(y2, x1, x2, colour);
}

void draw_ship(const ShipRecord& ship) {
  // The face state is applied for this one drawing and restored right after it.
  game_call<GameFn::ship_apply_face_state>(ship.address());
  game_call<GameFn::draw_object_3d>(ship.object_pointer().get());
  game_call<GameFn::ship_restore_face_state>(ship.address());
  if (!marks_selected_ship(ship)) return;
  // Nothing of the ship reached the view, so the marker at the edge points to it instead.
  if (DrawBounds::drawn.get() == 0) {
    game_call<GameFn::ship_draw_direction_marker>();
  } else if (kViewDetailLevel.get() == 0) {
    draw_marker_square(ship);
  }
}

}  // namespace

void ship_frame_update(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  // A removed ship skips everything, running effects and beams included.
  if (ship.removed().get() != 0) return;
  if (ship.kind().get() == kTransferShipKind) game_call<GameFn::ship_kind6_step>(ship_address);
  if (ship.systems().get() != 0) game_call<GameFn::ship_systems_step>(ship.systems().get());
  if (ship.timed_conditions().get() != 0) game_call<GameFn::ship_check_event_timer>(ship_address);
  // Read after the timer check, so a time changed there already counts in this frame. Zero means
  // that no event is set.
  const std::int32_t event_time = ship.event_time().get();
  if (event_time != 0 && event_time < static_cast<std::int32_t>(game_clock()))
    game_call<GameFn::ship_destroy>(ship_address);
  step_performance(ship);
  steer(ship);
  game_call<GameFn::ship_combat_step>(ship_address);
  // Moves the level before it is tested below, so a ship that becomes fully faded in this frame is
  // no longer drawn, and one that has begun to fade in is drawn from the next frame on.
  if (ship.fade_rate().get() != 0) game_call<GameFn::ship_update_fade>(ship_address);
  if (ship.fade_level().get() == kShipFullyFaded) {
    game_call<GameFn::ship_fade_decide>(ship_address);
  } else if (kCurrentSpaceScreen.get() == kMode7SpaceScreen) {
    draw_ship(ship);
  }
  // These three run whether or not the ship was drawn, so effects and beams also advance on other
  // screens and while it is faded.
  if (ship.flash_running().get() != 0) game_call<GameFn::ship_hit_flash_step>(ship_address);
  if (ship.hit_effect_running().get() != 0) game_call<GameFn::ship_hit_effect_step>(ship_address);
  if (ship.beams_in_flight().get() != 0) game_call<GameFn::ship_update_beams>(ship_address);
}
