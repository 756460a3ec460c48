// One frame of a computer-driven ship: its combat step (a collision-course
// test against its target, steering to its destination point, smoothing)
// and its flight step, beside a host loop of the same float maths written
// plainly (the same steering, smoothing, turn, speed filter, motion and
// trail) over host memory; the ratio is the cost of the game's step, with
// its calls through the function table, over the bare arithmetic.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "bench/support/frame_share_main.h"
#include "bench/support/guest_machine.h"
#include "game/all_bindings/bind_game_functions.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/motion/motion_data.h"
#include "tests/game/support/render3d_maths_data.h"

namespace {

constexpr std::uint32_t kShip = 0x00C00000;
constexpr std::uint32_t kTarget = 0x00C01000;
constexpr std::uint32_t kShipSystems = 0x00C02000;
constexpr std::uint32_t kSystemArray = 0x00C03000;
constexpr std::uint32_t kMode7 = 0x00C08000;
// Both sides advance by the same step: the game reads it from its clock, and the host loop takes
// it as a duration, divided by kMotionTimeUnit.
constexpr std::uint32_t kFrameTicks = 29;
// The ship flies a wide circle about its goal, never reaching it.
constexpr float kGoalX = -3000.0f;
constexpr float kGoalY = 5000.0f;

// The three speed samples and the commanded speed start equal, so a speed filter begins settled:
// at 10, the host's form gives (10 + 10 + 10 + 2 * 10) / 5 = 10.
void make_ship(const ShipRecord& ship, float y, float speed) {
  ship.kind().set(5);
  ship.size().set(20.0f);
  ship.position().set({0.0f, y, 0.0f});
  ship.object_pointer().set(ship.object().address());
  ship.systems().set(kShipSystems);
  const ShipMotion motion(ship);
  for (std::uint32_t i = 0; i < 3; ++i) motion.speed(i).set(speed);
  motion.commanded_speed().set(speed);
  ship.performance().set(1000.0f);
  ship.base_performance().set(1000.0f);
}

void prepare_flight() {
  prepare_guest_machine();
  rt_bind_guest_map();
  bind_game_functions();
  poke_render3d_maths_data();
  poke_motion_data();
  kMode7ScreenPointer.set(kMode7);
  // Both ships share this one system set, since make_ship gives each the same address.
  wr32(kShipSystems + 32, kSystemArray);
  wr32(kShipSystems + 36, ShipSystemSet::kOtherSystems);
  const ShipRecord ship(kShip);
  make_ship(ship, 0.0f, 10.0f);
  ship.has_camera_point().set(1);
  ship.camera_point().set({kGoalX, kGoalY, 0.0f});
  ship.target().set(kTarget);
  make_ship(ShipRecord(kTarget), 800.0f, 5.0f);
  ShipRecord(kTarget).motion().set({0.0f, 5.0f, 0.0f});
  wr32(kGameClock, 100000);
}

void ComputerShipFrame(benchmark::State& state) {
  prepare_flight();
  for (auto _ : state) {
    // The clock moves before the call, so each step finds 29 more ticks gone by.
    wr32(kGameClock, game_clock() + kFrameTicks);
    game_call<GameFn::ship_combat_step>(kShip);
  }
  benchmark::DoNotOptimize(rdf32(kShip + 300));
}
BENCHMARK(ComputerShipFrame);

// The same frame in plain host arithmetic.
struct HostShip {
  std::array<float, 3> position{0.0f, 0.0f, 0.0f};
  std::array<float, 3> velocity{};
  // Heading, pitch and roll, kept in 0 to 16383, with 16384 units to a full turn.
  std::array<int, 3> angles{};
  std::array<float, 4> commands{};
  // Row 0 is the newest; columns 0 to 3 hold smoothed commands, columns 4 to 7 the inputs they
  // were made from.
  std::array<std::array<float, 8>, 4> history{};
  std::array<float, 3> speeds{10.0f, 10.0f, 10.0f};
  float commanded = 10.0f;
  std::array<std::array<float, 6>, 31> trail{};
};

constexpr double kRadiansPerUnit = std::numbers::pi / 8192.0;

// The mask wraps negative angles into the turn: atan2(-1, 0) is -4096 units and comes out as
// 12288.
int host_angle(double a, double b) {
  return static_cast<int>(std::atan2(a, b) / kRadiansPerUnit) & 0x3FFF;
}

using HostMatrix = std::array<std::array<double, 3>, 3>;

// The rows are the ship's sideways, upright and forward axes, so a row vector times this matrix
// goes from the ship's axes to the world's; zero angles give the identity.
HostMatrix host_matrix(int h, int p, int r) {
  const double ch = std::cos(h * kRadiansPerUnit), sh = std::sin(h * kRadiansPerUnit);
  const double cp = std::cos(p * kRadiansPerUnit), sp = std::sin(p * kRadiansPerUnit);
  const double cr = std::cos(r * kRadiansPerUnit), sr = std::sin(r * kRadiansPerUnit);
  return {{{cr * ch + sr * sp * sh, sr * cp, -cr * sh + sr * sp * ch},
           {-sr * ch + cr * sp * sh, cr * cp, sr * sh + cr * sp * ch},
           {cp * sh, -sp, cp * ch}}};
}

std::array<double, 3> host_times(const std::array<double, 3>& v, const HostMatrix& m) {
  std::array<double, 3> out{};
  for (int c = 0; c < 3; ++c) out[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c];
  return out;
}

// Heading and pitch come from the forward vector f. Roll is what is left of the sideways vector u
// once that heading and pitch are undone: u then lies at (cos r, sin r).
std::array<int, 3> host_angles_of(const std::array<double, 3>& f, const std::array<double, 3>& u) {
  const int heading = host_angle(f[0], f[2]);
  const int pitch = host_angle(-f[1], std::hypot(f[0], f[2]));
  HostMatrix level = host_matrix(heading, pitch, 0);
  // Transposing a rotation inverts it. Starting c at r + 1 swaps each pair once; a full loop would
  // swap it back.
  for (int r = 0; r < 3; ++r)
    for (int c = r + 1; c < 3; ++c) std::swap(level[r][c], level[c][r]);
  const std::array<double, 3> w = host_times(u, level);
  return {heading, pitch, host_angle(w[1], w[0])};
}

void host_frame(HostShip& ship, const std::array<float, 3>& target, float duration) {
  // Collision course: the distance rejects the target.
  const double apart = std::hypot(target[0] - ship.position[0], target[1] - ship.position[1],
                                  target[2] - ship.position[2]);
  // Nothing else uses the distance, so without this the compiler could drop the test and its
  // square root.
  benchmark::DoNotOptimize(apart > 1000.0);
  // Steering toward the goal in the ship's own axes.
  const double dx = kGoalX - ship.position[0], dy = kGoalY - ship.position[1],
               dz = -ship.position[2];
  HostMatrix own = host_matrix(ship.angles[0], ship.angles[1], ship.angles[2]);
  for (int r = 0; r < 3; ++r)
    for (int c = r + 1; c < 3; ++c) std::swap(own[r][c], own[c][r]);
  // The matrices keep the world's y in their third, forward slot, hence dx, dz, dy. The second
  // vector is level and at right angles to the goal's direction, so the steering also seeks level
  // wings.
  const std::array<int, 3> steer =
      host_angles_of(host_times({dx, dz, dy}, own), host_times({dy, 0.0, -dx}, own));
  for (int axis = 0; axis < 3; ++axis) {
    // Angles past half a turn become negative, so the ship turns the short way. In the first frame
    // the goal's heading is 14975, which becomes -1409 and is then limited to -128.
    float value = static_cast<float>(steer[axis] > 8192 ? steer[axis] - 16384 : steer[axis]);
    const float limit = axis == 2 ? 64.0f : 128.0f;
    value = value > limit ? limit : value < -limit ? -limit : value;
    ship.commands[axis] = std::fabs(value) < 2.0f ? 0.0f : value;
  }
  // Smoothing.
  for (int c = 0; c < 4; ++c) {
    float in = ship.commands[c];
    // A change of sign from the last input, zero counting as a sign of its own, halves the new
    // one: the first frame's -128 goes in as -64.
    if (c < 3 && (ship.history[0][4 + c] > 0) - (ship.history[0][4 + c] < 0) != (in > 0) - (in < 0))
      in *= 0.5f;
    // The weights add up to ten, two for the new input and eight for the history, so a steady
    // command passes unchanged. The first frame's -64 gives -12.8, and averaging with the last
    // output, 0, leaves -6.4.
    double sum = 2.0 * in;
    for (const auto& row : ship.history) sum += row[c] + row[4 + c];
    ship.commands[c] = static_cast<float>((sum / 10.0 + ship.history[0][c]) * 0.5);
    ship.history[3] = ship.history[2];
    ship.history[2] = ship.history[1];
    ship.history[1] = ship.history[0];
    ship.history[0][c] = ship.commands[c];
    ship.history[0][4 + c] = in;
  }
  // Turning.
  const double factor = 0.5625;
  // The casts drop fractions: -6.4 * 0.5625 = -3.6 turns the ship by -3 units.
  const HostMatrix turn = host_matrix(static_cast<int>(ship.commands[0] * factor),
                                      static_cast<int>(ship.commands[1] * factor),
                                      static_cast<int>(ship.commands[2] * factor));
  const HostMatrix now = host_matrix(ship.angles[0], ship.angles[1], ship.angles[2]);
  HostMatrix turned{};
  // With row vectors, the turn on the left acts about the ship's own axes; the other order would
  // turn it about the world's.
  for (int r = 0; r < 3; ++r) turned[r] = host_times(turn[r], now);
  ship.angles = host_angles_of(host_times({0, 0, 1}, turned), host_times({1, 0, 0}, turned));
  // Speed filter and motion.
  const double average = (ship.speeds[0] + ship.speeds[1] + ship.speeds[2] + 2.0 * ship.commanded) / 5.0;
  // The right side is built from the old samples before the assignment, so they shift down by one
  // and the oldest drops out.
  ship.speeds = {static_cast<float>(std::fmin(average, 1000.0)), ship.speeds[0], ship.speeds[1]};
  const double h = ship.angles[0] * kRadiansPerUnit, p = ship.angles[1] * kRadiansPerUnit;
  // Heading 0 flies along y, matching the swapped axes of the steering.
  const std::array<double, 3> direction = {std::sin(h) * std::cos(p), std::cos(h) * std::cos(p),
                                           std::sin(p)};
  for (int axis = 0; axis < 3; ++axis) {
    ship.position[axis] += static_cast<float>(direction[axis] * ship.speeds[0] * duration);
    ship.velocity[axis] = static_cast<float>(direction[axis] * ship.speeds[0]);
  }
  // Trail.
  std::memmove(&ship.trail[1], &ship.trail[0], sizeof ship.trail[0] * 30);
  // Row 0 is free only after the older rows have moved down, which drops the last of the 31.
  ship.trail[0] = {ship.position[0], ship.position[1], ship.position[2],
                   static_cast<float>(ship.angles[0]), static_cast<float>(ship.angles[1]),
                   static_cast<float>(ship.angles[2])};
}

void HostShipFrame(benchmark::State& state) {
  // The ship lives outside the loop, so each frame continues from the last one's position, angles
  // and history.
  HostShip ship;
  const std::array<float, 3> target = {0.0f, 800.0f, 0.0f};
  for (auto _ : state) {
    host_frame(ship, target, static_cast<float>(kFrameTicks) / kMotionTimeUnit);
    benchmark::DoNotOptimize(ship);
  }
}
BENCHMARK(HostShipFrame);

}  // namespace

MERIX_FRAME_BENCHMARK_MAIN("HostShipFrame", bench_support::kSpaceFrame)
