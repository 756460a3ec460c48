/*
 * Passes a space mode's result through, or replaces it and raises the leave flag when the flight
 * has to end.
 */
#include "game/space/flight/space_leave_check.h"

#include "game/space/scene/space_scene_records.h"

namespace {

// The system whose value running out ends the space flight.
constexpr std::uint32_t kLifeSystem = 23;

void end_space_flight(std::int32_t& result) {
  result = kLeaveSpaceMode;
  SpaceFrameState::leave.set(1);
}

}  // namespace

std::int32_t space_after_mode_check(std::int32_t mode) {
  std::int32_t result = mode;
  if (kSpaceLeaveRequest.get() != 0) end_space_flight(result);
  // Without a system set this test is skipped; a value of exactly 0 already ends the flight.
  if (const std::uint32_t set = kPlayerShipSystemsPointer.get();
      set != 0 && ShipSystemSet(set).system(kLifeSystem).value().get() <= 0)
    end_space_flight(result);
  return result;
}
