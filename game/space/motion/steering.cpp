/*
 * Turns the direction to a point into three turn commands, and separately smooths four commands
 * over a history of earlier ones. Steering moves the offset to the point into the ship's own axes,
 * reads three angles off it and brings each into its command range. Smoothing keeps its state in
 * the caller's history, with the newest row first, and each call shifts that history by one row.
 */
#include "game/space/motion/steering.h"

#include <array>
#include <cmath>

#include "game/binding/game_function.h"
#include "game/records/vector_records.h"
#include "game/space/motion/axis_angles.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// How a turn command is brought into range: f32 constants of the game's
// data, and the command's saturation.
struct CommandConditioning {
  // Addresses of the limits, not the limits themselves; they are read anew at each use.
  std::uint32_t wrap_threshold, wrap_addend, upper, lower, dead_zone;
  float saturation;
};
// In the order heading, pitch, bank, matching `raw` in the steering. Bank saturates at 64, half
// the range of the other two.
constexpr std::array<CommandConditioning, 3> kConditioning = {{
    {0x4FC2AB, 0x4FC2AF, 0x4FC2B3, 0x4FC2B7, 0x4FC2DB, 128.0f},
    {0x4FC2BB, 0x4FC2BF, 0x4FC2C3, 0x4FC2C7, 0x4FC2DF, 128.0f},
    {0x4FC2CB, 0x4FC2CF, 0x4FC2D3, 0x4FC2D7, 0x4FC2E3, 64.0f},
}};

// f64 constants of the game's data: the reversal damping of the three turn
// commands, then the divisor and the factor of the smoothing.
constexpr std::array<std::uint32_t, 3> kReversalDamping = {0x4FC444, 0x4FC44C, 0x4FC454};
constexpr std::uint32_t kSmoothingDivisor = 0x4FC45C;
constexpr std::uint32_t kSmoothingFactor = 0x4FC464;

// All rows but the oldest, which drops out when the history shifts.
constexpr std::uint32_t kShiftedHistoryBytes =
    (CommandHistory::kRows - 1) * CommandHistory::kRowBytes;

// The wrap comes first because the limits apply to the wrapped angle. Beyond a limit the result is
// the full saturation, not the limit; between the limits the angle passes unchanged.
float conditioned(std::int32_t angle, const CommandConditioning& c) {
  long double value = angle;
  if (value > rdf32(c.wrap_threshold)) value += rdf32(c.wrap_addend);
  if (value > rdf32(c.upper)) return c.saturation;
  if (value < rdf32(c.lower)) return -c.saturation;
  return static_cast<float>(value);
}

// Zero is a sign of its own, so going from 0 to a turn also counts as a reversal when smoothing.
int sign_of(float value) { return (value > 0.0f) - (value < 0.0f); }

}  // namespace

void ship_steer_toward_point(std::uint32_t ship_address, std::uint32_t point_address,
                             std::uint32_t out) {
  const ShipRecord ship(ship_address);
  const Vec3fValue point = Vec3f(point_address).get();
  const Vec3fValue from = ship.position().get();
  const float dx = x87_float_difference(point[0], from[0]);
  const float dy = x87_float_difference(point[1], from[1]);
  const float dz = x87_float_difference(point[2], from[2]);

  // One frame holds the matrix and, directly behind it, the four vectors; a further vector needs
  // the size raised too.
  GuestFrame frame(Matrix3::kBytes + 4 * Vec3f::kBytes);
  const std::uint32_t own_axes = frame.address();
  const Vec3f toward(own_axes + Matrix3::kBytes);
  const Vec3f across(toward.address() + Vec3f::kBytes);
  const Vec3f forward(across.address() + Vec3f::kBytes);
  const Vec3f up(forward.address() + Vec3f::kBytes);
  // The second and third components change places here. `across` is perpendicular to `toward`: an
  // offset of (3, 4, 5) gives (3, 5, 4) and (4, 0, -3), whose product is 12 - 12 = 0.
  toward.set({dx, dz, dy});
  across.set({dy, 0.0f, -dx});
  const auto angle = [&](std::uint32_t axis) {
    return static_cast<std::int32_t>(ship.angles().angle(axis).get());
  };
  // The matrix must be filled before the two transforms, which express both vectors in the ship's
  // axes for `angles_of_axes`.
  game_call<GameFn::inverse_matrix_from_angles>(angle(0), angle(1), angle(2), own_axes);
  game_call<GameFn::transform_vector>(forward.address(), toward.address(), own_axes);
  game_call<GameFn::transform_vector>(up.address(), across.address(), own_axes);
  const AxisAngles angles = angles_of_axes(forward.address(), up.address());

  const std::array<std::int32_t, 3> raw = {angles.heading, angles.pitch, angles.bank};
  const Vec3f commands(out);
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    commands.component(axis).set(conditioned(raw[axis], kConditioning[axis]));
  // The dead zone is tested on the conditioned command; one exactly at its edge is kept.
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const GuestField<float> command = commands.component(axis);
    if (std::fabs(command.get()) < rdf32(kConditioning[axis].dead_zone)) command.set(0.0f);
  }
}

void ship_smooth_commands(std::uint32_t history_address, std::uint32_t heading,
                          std::uint32_t pitch, std::uint32_t bank, std::uint32_t throttle) {
  const CommandHistory history(history_address);
  const std::array<GuestField<float>, CommandHistory::kCommands> commands = {
      GuestField<float>(heading), GuestField<float>(pitch), GuestField<float>(bank),
      GuestField<float>(throttle)};
  std::array<float, CommandHistory::kCommands> inputs{};
  std::array<long double, CommandHistory::kCommands> sums{};
  for (std::uint32_t c = 0; c < CommandHistory::kCommands; ++c) {
    inputs[c] = commands[c].get();
    // The throttle is averaged like the turns but never damped.
    if (c < kReversalDamping.size() && sign_of(history.input(0, c).get()) != sign_of(inputs[c]))
      inputs[c] = static_cast<float>(inputs[c] * static_cast<long double>(rdf64(kReversalDamping[c])));
    // The sums include the oldest row, so they must be taken before the shift. The new input
    // counts twice, once with the outputs and once with the inputs.
    long double in_sum = 0.0L;
    long double out_sum = 0.0L;
    for (std::uint32_t row = 0; row < CommandHistory::kRows; ++row) {
      in_sum += history.input(row, c).get();
      out_sum += history.output(row, c).get();
    }
    sums[c] = (out_sum + inputs[c]) + (in_sum + inputs[c]);
  }

  // Source and destination overlap by all but one row, hence the copy through a local buffer.
  std::array<std::uint8_t, kShiftedHistoryBytes> kept{};
  guest_copy_out(kept.data(), history_address, kept.size());
  guest_copy_in(history_address + CommandHistory::kRowBytes, kept.data(), kept.size());

  // After the shift, row 1 holds the previous output, which is blended with the averaged sum. Row
  // 0 then receives the new output and the input as damped, against whose sign the next call
  // compares.
  for (std::uint32_t c = 0; c < CommandHistory::kCommands; ++c) {
    const float value = static_cast<float>(
        (sums[c] / rdf64(kSmoothingDivisor) + history.output(1, c).get()) *
        rdf64(kSmoothingFactor));
    history.output(0, c).set(value);
    history.input(0, c).set(inputs[c]);
    commands[c].set(value);
  }
}
