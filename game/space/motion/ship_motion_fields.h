// The fields of a `ShipRecord` that the flight model, the steering, the
// combat step and the flight step use (the scene start-up sets the first
// decision times): the throttle's release, the speeds,
// the time of the last step, the command history and the decision times.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"

// `CommandHistory`: four rows, row 0 the newest, each the four smoothed
// commands that were output (heading, pitch, bank, throttle) and then the
// four inputs that gave them.
class CommandHistory : public GuestRecord {
 public:
  static constexpr std::uint32_t kRows = 4;
  static constexpr std::uint32_t kRowBytes = 32;
  static constexpr std::uint32_t kCommands = 4;
  using GuestRecord::GuestRecord;

  constexpr GuestField<float> output(std::uint32_t row, std::uint32_t command) const {
    return field<float>(kRowBytes * row + 4 * command);
  }
  constexpr GuestField<float> input(std::uint32_t row, std::uint32_t command) const {
    return field<float>(kRowBytes * row + 16 + 4 * command);
  }
};

class ShipMotion : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  explicit ShipMotion(const ShipRecord& ship) : GuestRecord(ship.address()) {}

  // Heading, pitch and bank commands (0 to 2) and the throttle (3).
  static constexpr std::uint32_t kThrottle = 3;
  constexpr GuestField<float> command(std::uint32_t index) const {
    return field<float>(352 + 4 * index);
  }
  constexpr std::uint32_t commands_address() const { return address() + 352; }
  // 0 none; 1 or 2: the throttle decays to zero in manual flight.
  constexpr GuestField<std::int32_t> throttle_release() const { return field<std::int32_t>(368); }
  constexpr GuestField<float> commanded_speed() const { return field<float>(400); }
  // The current speed (0) and the two before it.
  constexpr GuestField<float> speed(std::uint32_t index) const {
    return field<float>(404 + 4 * index);
  }
  constexpr std::uint32_t speeds_address() const { return address() + 404; }
  // The game clock at the last step.
  constexpr GuestField<std::int32_t> last_step_time() const { return field<std::int32_t>(436); }
  constexpr CommandHistory command_history() const { return record<CommandHistory>(1224); }
  // The decision times of the flight step (clock values): its next
  // manoeuvre and fire decisions, the time before which the AI program does
  // not run between decisions, and its next AI run. The break-away sets all
  // but the fire decision, and the flight step does nothing while the clock
  // is below `evasion_end`; the destination point is steered to only once it
  // has passed.
  constexpr GuestField<std::int32_t> next_manoeuvre() const { return field<std::int32_t>(1972); }
  constexpr GuestField<std::int32_t> next_fire() const { return field<std::int32_t>(1976); }
  constexpr GuestField<std::int32_t> ai_hold_off() const { return field<std::int32_t>(1980); }
  constexpr GuestField<std::int32_t> next_ai_run() const { return field<std::int32_t>(1996); }
  constexpr GuestField<std::int32_t> evasion_end() const { return field<std::int32_t>(2000); }
};
