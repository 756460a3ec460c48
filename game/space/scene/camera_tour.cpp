/*
 * Steps two controls held in globals, a tour through the ship list and an orbit angle, each at a
 * limited rate. The tour remembers its slot and kind between calls and carries on from there; its
 * shots go through `camera_force_shot`, which checks kind and ship again. Both times are compared
 * with a clock that can jump, so a time too far off is set to the clock.
 */
#include "game/space/scene/camera_tour.h"

#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/render3d/maths_data.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::int32_t kTourStepTime = 72;
constexpr std::int32_t kOrbitStepTime = 18;
// A time further ahead of the clock than this was set before the clock
// jumped back.
constexpr std::int32_t kClockJumpLimit = 4365;
// The tour's kinds run from 0 to this.
constexpr std::int32_t kLastTourKind = 19;

}  // namespace

void camera_cycle_subject() {
  if (!game_clock_reached(kCameraTourTime.get())) {
    if (game_clock_until(kCameraTourTime.get()) > kClockJumpLimit)
      kCameraTourTime.set(static_cast<std::int32_t>(game_clock()));
    return;
  }
  kCameraTourTime.set(game_clock_after(kTourStepTime));
  const ShipList list(kShipListPointer.get());
  const std::uint32_t count = list.ships_to_walk();
  for (std::uint32_t tries = 1;; ++tries) {
    std::uint32_t slot = kCameraTourSlot.get() + 1;
    if (slot >= count) {
      slot = 0;
      const std::int32_t kind = kCameraTourKind.get() + 1;
      kCameraTourKind.set(kind > kLastTourKind ? 0 : kind);
    }
    kCameraTourSlot.set(slot);
    const std::uint32_t candidate = list.ship(slot).get();
    if (candidate != 0 && ShipRecord(candidate).removed().get() == 0) {
      game_call<GameFn::camera_force_shot>(candidate, kCameraTourKind.get());
      return;
    }
    // At most one try more than there are ships: with 3, the fourth failure ends the search.
    // Without this, a list of removed ships would loop for good.
    if (tries > count) return;
    rt_poll_if_requested();
  }
}

void camera_advance_orbit_angle(std::int32_t step) {
  if (std::abs(static_cast<std::int64_t>(game_clock_until(kOrbitNextStepTime.get()))) >
      kClockJumpLimit)
    kOrbitNextStepTime.set(static_cast<std::int32_t>(game_clock()));
  // A repeated step waits out the 18 units, while a change such as from 16 to -16 turns at once.
  if (step == kOrbitLastStep.get() && !game_clock_reached(kOrbitNextStepTime.get())) return;
  kOrbitNextStepTime.set(game_clock_after(kOrbitStepTime));
  kOrbitAngle.set(static_cast<std::uint32_t>(masked_angle(
      static_cast<std::int32_t>(kOrbitAngle.get() + static_cast<std::uint32_t>(step)))));
  kOrbitLastStep.set(step);
}

void camera_set_orbit_angle(std::uint32_t angle) {
  kOrbitAngle.set(static_cast<std::uint32_t>(masked_angle(static_cast<std::int32_t>(angle))));
}
