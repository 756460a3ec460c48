/*
 * Flies one ship for one frame, with all lasting state in its guest record. The step turns the
 * ship, filters its speed, moves it, places its 3D object and records the trail, in that order,
 * because each stage reads what the earlier ones wrote: the move uses the new angles and speed,
 * the object and trail the new position. Computer and manual flight differ only in how the turn
 * rates arise, except that manual flight also derives the commanded speed from the throttle, so
 * the rates must be worked out before the speed is filtered.
 */
#include "game/space/motion/flight_model.h"

#include <array>
#include <cmath>

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/records/vector_records.h"
#include "game/records/game_clock.h"
#include "game/space/motion/axis_angles.h"
#include "game/space/motion/flight_tables.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// A longer frame moves a ship no further than this many clock units.
constexpr std::int32_t kLongestStep = 582;

// Constants of the game's data.
constexpr std::uint32_t kClockPerTimeUnit = 0x4FC24F;      // f64
constexpr std::uint32_t kFactorSpeedScale = 0x567D28;      // f32
constexpr std::uint32_t kFactorIndexScale = 0x4FC257;      // f32
constexpr std::uint32_t kSmallShipSize = 0x4FC25B;         // f32
constexpr std::uint32_t kSmallShipFactor = 0x4FC25F;       // f64
constexpr std::array<std::uint32_t, 2> kReleaseCutOff = {0x4FC267, 0x4FC26F};  // f64
constexpr std::uint32_t kCommandIndexDivisor = 0x4FC277;   // f64
constexpr std::uint32_t kCommandIndexFactor = 0x4FC27F;    // f64
constexpr std::uint32_t kThrottleIndexDivisor = 0x4FC287;  // f64
constexpr std::uint32_t kThrottleIndexFactor = 0x4FC28F;   // f64
constexpr std::uint32_t kLowestCommandedSpeed = 0x4FC297;  // f32
constexpr std::uint32_t kThrottleTurnDivisor = 0x4FC29B;   // f64
constexpr std::uint32_t kThrottleTurnFactor = 0x4FC2A3;    // f64
constexpr std::uint32_t kForwardReference = 0x567D98;      // Vec3f
constexpr std::uint32_t kUpReference = 0x567D8C;           // Vec3f
constexpr std::uint32_t kSpeedFilterDivisor = 0x4FC3CC;    // f64
constexpr std::uint32_t kNoticeableSpeedChange = 0x4FC3D4; // f32
constexpr std::uint32_t kPlayerDriveLoadFactor = 0x4FC3D8; // f64
constexpr std::uint32_t kOtherDriveLoadFactor = 0x4FC3E0;  // f64

// A commanded speed below the data's floor becomes this reverse speed.
constexpr float kReverseSpeed = -500.0f;
constexpr std::array<std::uint32_t, 3> kPlayerDriveSystems = {29, 30, 31};
constexpr std::uint32_t kOtherDriveSystem = 16;

// The rotation-rate offsets from a ship's position, and of its angles.
constexpr std::uint32_t kRatesFromBody = 24;
constexpr std::uint32_t kAnglesFromBody = 36;
constexpr std::uint32_t kPositionInShip = 300;

using Rates = std::array<long double, 3>;

// The step's duration: elapsed clock units, a long frame counted as the
// longest step, over the data's units per time unit.
float step_duration(const ShipMotion& motion) {
  // The subtraction is unsigned so that a clock wrapping past its top still gives the true
  // difference: from 0xFFFFFFF0 to 0x10 is 32 units.
  std::int32_t elapsed = static_cast<std::int32_t>(
      game_clock() - static_cast<std::uint32_t>(motion.last_step_time().get()));
  if (elapsed > kLongestStep) elapsed = kLongestStep;
  return static_cast<float>(elapsed / static_cast<long double>(rdf64(kClockPerTimeUnit)));
}

// The computer turns by the commands times a factor that depends on speed;
// a small ship turns faster, but never by more than the full command.
Rates computer_rates(const ShipRecord& ship, const ShipMotion& motion) {
  const float scale = rdf32(kFactorSpeedScale);
  long double speed = motion.speed(0).get();
  // Speed is capped from above only; a reverse speed keeps its sign until the index's magnitude is
  // taken.
  if (x87_compare(speed, scale) == X87Order::greater) speed = scale;
  const auto index = x87_truncate<std::int32_t>(speed / scale * rdf32(kFactorIndexScale));
  // The shift halves the index and rounds down, so 9 selects entry 4 but -9 becomes -5 and selects
  // entry 5. Indexes past the table's end are clamped by the lookup.
  long double factor = manoeuvre_factor(index_magnitude(index >> 1));
  if (x87_compare(ship.size().get(), rdf32(kSmallShipSize)) == X87Order::less) {
    factor *= rdf64(kSmallShipFactor);
    // The cap applies to the boosted factor only: a product of 1.2 becomes 1, so the rate equals
    // the command itself.
    if (x87_compare(factor, 1.0L) == X87Order::greater) factor = 1.0L;
  }
  Rates rates{};
  for (std::uint32_t axis = 0; axis < 3; ++axis) rates[axis] = motion.command(axis).get() * factor;
  return rates;
}

std::int32_t scaled_index(long double value, std::uint32_t divisor, std::uint32_t factor) {
  // The quotient is taken before the product, as another order could round differently and shift
  // the index. Truncation gives small inputs of either sign index 0.
  return x87_truncate<std::int32_t>(value / rdf64(divisor) * rdf64(factor));
}

// Release mode 1 or 2 lets the throttle decay until it falls under the
// mode's cut-off, which ends the release.
void release_throttle(const ShipMotion& motion, float duration) {
  const std::int32_t mode = motion.throttle_release().get();
  // Besides skipping the decay, this check keeps `mode - 1` a valid index into the two cut-offs
  // below.
  if (mode != 1 && mode != 2) return;
  const GuestField<float> throttle = motion.command(ShipMotion::kThrottle);
  const long double value = throttle.get();
  // The throttle loses the duration's share of itself: 80 over a duration of 0.25 becomes 60. Once
  // under the cut-off it is set to exactly 0, which makes `follow_throttle` leave the commanded
  // speed alone.
  throttle.set(static_cast<float>(value - value * duration));
  if (std::fabs(static_cast<long double>(throttle.get())) < rdf64(kReleaseCutOff[mode - 1])) {
    throttle.set(0.0f);
    motion.throttle_release().set(0);
  }
}

// The commanded speed follows the throttle; a throttle of zero keeps it.
// Returns the turn factor of the throttle, 1 when it is zero.
long double follow_throttle(const ShipMotion& motion, float duration) {
  const float throttle = motion.command(ShipMotion::kThrottle).get();
  if (throttle == 0.0f) return 1.0L;
  const std::int32_t index = scaled_index(throttle, kThrottleIndexDivisor, kThrottleIndexFactor);
  // The table holds magnitudes, so the throttle's sign is put back here. A throttle too small to
  // reach index 1 gives a target of 0, unlike a throttle of exactly 0, which returned above.
  long double target = index_sign(index) * static_cast<long double>(
                                               throttle_speed(index_magnitude(index)));
  // The result stops short of the target on the old speed's side, by the duration's share of the
  // target. With target 200 and duration 0.1, an old speed of 300 gives 220 and one of 100 gives
  // 180.
  if (std::fabs(target) <= std::fabs(static_cast<long double>(motion.commanded_speed().get())))
    target += target * duration;
  else
    target -= target * duration;
  float commanded = static_cast<float>(target);
  if (x87_compare(commanded, rdf32(kLowestCommandedSpeed)) == X87Order::less)
    commanded = kReverseSpeed;
  motion.commanded_speed().set(commanded);
  // Only the magnitude is looked up, so forward and reverse throttle of equal size give the same
  // turn factor.
  const std::int32_t turn_index = scaled_index(throttle, kThrottleTurnDivisor, kThrottleTurnFactor);
  return manoeuvre_factor(index_magnitude(turn_index));
}

// The player turns by the response curve of each command, scaled by the
// throttle's turn factor.
Rates manual_rates(const ShipMotion& motion, float duration) {
  // The release must come first: `follow_throttle` below reads the throttle it leaves.
  release_throttle(motion, duration);
  Rates rates{};
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const std::int32_t index =
        scaled_index(motion.command(axis).get(), kCommandIndexDivisor, kCommandIndexFactor);
    // Index 0 has sign 0, so a command near the centre gives no turn whatever the table's first
    // entry holds.
    rates[axis] = static_cast<float>(index_sign(index) * turn_response(index_magnitude(index)));
  }
  // Needed even when no axis is commanded, since this call also updates the commanded speed.
  const long double factor = follow_throttle(motion, duration);
  for (long double& rate : rates) rate *= factor;
  return rates;
}

// Rates become whole angle units, so one below 1 in size is dropped. They are applied once per
// step and not scaled by its duration. The masking afterwards brings the angles written by the
// rotation back into range.
void turn(const ShipRecord& ship, const Rates& rates) {
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    ship.motion_word(axis).set(x87_truncate<std::int32_t>(rates[axis]));
  game_call<GameFn::ship_apply_rotation_rates>(ship.position().address());
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const GuestField<std::uint32_t> angle = ship.angles().angle(axis);
    angle.set(static_cast<std::uint32_t>(masked_angle(static_cast<std::int32_t>(angle.get()))));
  }
}

std::int32_t angle_of(const ShipRecord& ship, std::uint32_t axis) {
  return static_cast<std::int32_t>(ship.angles().angle(axis).get());
}

void direction(std::uint32_t out, const ShipRecord& ship, float length) {
  game_call<GameFn::angles_to_direction>(out, length, angle_of(ship, 0), angle_of(ship, 1));
}

// The position advances by speed times duration, but the stored motion vector keeps the full
// speed: at speed 200 and duration 0.1 the ship moves 20 and `motion` has length 200. The
// collision test relies on that scale.
void move(const ShipRecord& ship, const ShipMotion& motion, float duration) {
  const float speed = motion.speed(0).get();
  {
    GuestFrame frame(Vec3f::kBytes);
    const Vec3f step(frame.address());
    direction(step.address(), ship, x87_float_product(speed, duration));
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      const GuestField<float> coordinate = ship.position().component(axis);
      coordinate.set(x87_float_sum(coordinate.get(), step.component(axis).get()));
    }
  }
  direction(ship.motion().address(), ship, speed);
}

void place_object(const ShipRecord& ship) {
  const std::uint32_t object = ship.object_pointer().get();
  game_call<GameFn::vec3_to_view_axes>(object, ship.position().address());
  game_call<GameFn::set_object_angles>(object, angle_of(ship, 0), angle_of(ship, 1),
                                       angle_of(ship, 2));
}

// The trail moves back one entry, losing its oldest; the newest is where
// the ship is now.
void record_trail(const ShipRecord& ship) {
  // Source and destination overlap in all but one entry, so the entries pass through a host
  // buffer; entry 0 is then free to be overwritten.
  std::array<std::uint8_t, (ShipRecord::kTrailEntries - 1) * ShipTrailEntry::kBytes> kept{};
  guest_copy_out(kept.data(), ship.trail(0).address(), kept.size());
  guest_copy_in(ship.trail(1).address(), kept.data(), kept.size());
  const ShipTrailEntry newest = ship.trail(0);
  newest.position().set(ship.position().get());
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    newest.angles().angle(axis).set(ship.angles().angle(axis).get());
}

}  // namespace

void ship_manoeuvre_step(std::uint32_t ship_address, std::uint32_t computer_driven) {
  const ShipRecord ship(ship_address);
  const ShipMotion motion(ship);
  const float duration = step_duration(motion);
  const Rates rates = (computer_driven & 0xFF) != 0 ? computer_rates(ship, motion)
                                                     : manual_rates(motion, duration);
  turn(ship, rates);
  // `performance` is the speed limit here, while the drive load is measured against
  // `base_performance`.
  const std::uint32_t changed = game_call<GameFn::ship_filter_speed>(
      motion.speeds_address(), ship.performance().get(), motion.commanded_speed().get());
  if ((changed & 0xFF) != 0) game_call<GameFn::ship_update_drive_load>(ship_address);
  move(ship, motion, duration);
  place_object(ship);
  // Stamping the present time drops whatever the longest step cut off: after 1000 elapsed units
  // the ship moves for 582 and the other 418 are not made up later.
  motion.last_step_time().set(static_cast<std::int32_t>(game_clock()));
  record_trail(ship);
}

void ship_apply_rotation_rates(std::uint32_t body) {
  const std::uint32_t rates = body + kRatesFromBody;
  const std::uint32_t angles = body + kAnglesFromBody;
  // Without a turn the angles stay bit for bit as they were, instead of going through matrices and
  // back.
  if (rd32(rates) == 0 && rd32(rates + 4) == 0 && rd32(rates + 8) == 0) return;

  GuestFrame frame(3 * Matrix3::kBytes + 2 * Vec3f::kBytes);
  const std::uint32_t turn_matrix = frame.address();
  const std::uint32_t orientation = turn_matrix + Matrix3::kBytes;
  const std::uint32_t turned = orientation + Matrix3::kBytes;
  const std::uint32_t forward = turned + Matrix3::kBytes;
  const std::uint32_t up = forward + Vec3f::kBytes;
  const auto word = [](std::uint32_t address) { return static_cast<std::int32_t>(rd32(address)); };
  game_call<GameFn::matrix_from_angles>(word(rates), word(rates + 4), word(rates + 8), turn_matrix);
  game_call<GameFn::matrix_from_angles>(word(angles), word(angles + 4), word(angles + 8),
                                        orientation);
  // The angles cannot just be added, since a turn of a banked ship mixes heading and pitch. The
  // operand order matters too: matrix products do not commute, and swapping them would turn about
  // other axes.
  game_call<GameFn::matrix_product>(turned, turn_matrix, orientation);
  game_call<GameFn::transform_vector>(forward, kForwardReference, turned);
  game_call<GameFn::transform_vector>(up, kUpReference, turned);
  const AxisAngles result = angles_of_axes(forward, up);
  wr32(angles, static_cast<std::uint32_t>(result.heading));
  wr32(angles + 4, static_cast<std::uint32_t>(result.pitch));
  wr32(angles + 8, static_cast<std::uint32_t>(result.bank));
}

std::uint8_t ship_filter_speed(std::uint32_t speeds, float bound, float value) {
  const GuestField<float> current(speeds);
  const GuestField<float> previous(speeds + 4);
  const GuestField<float> oldest(speeds + 8);
  // The commanded value counts twice.
  const long double sum = static_cast<long double>(current.get()) + previous.get() +
                          oldest.get() + value + value;
  const long double average = sum / rdf64(kSpeedFilterDivisor);
  // The change is measured before the limit is applied, so a ship held at its bound can still
  // report one.
  const bool changed =
      x87_compare(std::fabs(average - current.get()), rdf32(kNoticeableSpeedChange)) ==
      X87Order::greater;
  // The oldest entry is filled first; the other way round, the previous speed would be lost.
  oldest.set(previous.get());
  previous.set(current.get());
  // The limit holds on the side of the commanded direction only.
  long double limited = average;
  const X87Order direction = x87_compare(value, 0.0L);
  // A commanded 0 counts as forward. With bound 600, an average of -900 stays as it is for a
  // command of 50 but becomes -600 for one of -50.
  if (direction == X87Order::greater || direction == X87Order::equal) {
    if (x87_compare(average, bound) == X87Order::greater) limited = bound;
  } else if (x87_compare(average, -static_cast<long double>(bound)) == X87Order::less) {
    limited = -static_cast<long double>(bound);
  }
  current.set(static_cast<float>(limited));
  return changed ? 1 : 0;
}

void ship_sync_object(std::uint32_t ship) { place_object(ShipRecord(ship)); }

void ship_update_drive_load(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const ShipMotion motion(ship);
  const ShipSystemSet set(ship.systems().get());
  const long double share =
      static_cast<long double>(motion.speed(0).get()) / ship.base_performance().get();
  const bool player = ship.kind().get() == kPlayerShipKind;
  const long double factor = rdf64(player ? kPlayerDriveLoadFactor : kOtherDriveLoadFactor);
  // Load is the system's maximum times the factor times the speed's share: speed 250 of a base 500
  // gives half of maximum times factor, truncated.
  const auto load = [&](std::uint32_t id) {
    const ShipSystem system = set.system(id);
    // The drive's load is kept in the standby-drain word.
    system.standby_drain().set(x87_truncate<std::int32_t>(system.maximum().get() * factor * share));
  };
  if (player) {
    for (const std::uint32_t id : kPlayerDriveSystems) load(id);
  } else {
    load(kOtherDriveSystem);
  }
}
