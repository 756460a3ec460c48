// The space view's backdrop step over its 1,500 points with a yaw, pitch and
// roll turn, drawn with the game's pixel routine into the frame, beside a
// host loop of the same arithmetic over the same points that makes one empty
// game call per pixel it would draw; the ratio is the step's cost over that
// of its arithmetic and pixel calls.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/frame_share_main.h"
#include "bench/support/video_machine.h"
#include "game/all_bindings/bind_game_functions.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/space/flight/backdrop_points.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/render3d_maths_data.h"

namespace {

constexpr std::uint32_t kTable = 0x00600000;
constexpr std::uint32_t kCamera = 0x00610000;
constexpr float kBound = 952.0f;
constexpr double kUnitsPerAngle = 0.05;
// The turn of every frame: yaw, pitch and roll in angle units.
constexpr std::array<std::uint32_t, 3> kTurn = {20, 10, 5};
// Pixels of each kind's pattern.
constexpr std::array<std::uint32_t, 13> kPatternPixels = {1, 7, 1, 1, 5, 5, 3, 1, 1, 1, 1, 1, 1};

struct HostPoint {
  std::int32_t kind;
  float x, y;
};

// The same points for both loops, from a fixed host generator.
std::vector<HostPoint> starting_points() {
  std::vector<HostPoint> points;
  std::uint32_t seed = 1212;
  const auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % (range + 1);
  };
  for (std::uint32_t i = 0; i < kBackdropPointCount; ++i) {
    const auto kind = static_cast<std::int32_t>(next(12));
    const auto x = static_cast<float>(static_cast<std::int32_t>(next(1904)) - kBound);
    const auto y = static_cast<float>(static_cast<std::int32_t>(next(1904)) - kBound);
    points.push_back({kind, x, y});
  }
  return points;
}

void start_backdrop() {
  static bool started = false;
  if (started) return;
  start_video_machine();
  bind_game_functions();
  VideoFixture::poke_drawing_image();
  poke_render3d_maths_data();
  wrf32(0x567748, kBound);
  wrf32(0x56774C, kBound);
  wrf64(0x4FB9D4, kUnitsPerAngle);
  wrf32(0x4FB9DC, static_cast<float>(VideoFixture::kWidth));
  wrf32(0x4FB9E0, -2 * kBound);
  wrf32(0x4FB9E4, 2 * kBound);
  wrf32(0x4FB9E8, -2 * kBound);
  wrf32(0x4FB9EC, 2 * kBound);
  for (std::uint32_t i = 0; i < 3; ++i) {
    wrf32(0x567768 + 4 * i, i == 0 ? 1.0f : 0.0f);
    wrf32(0x567774 + 4 * i, i == 2 ? 1.0f : 0.0f);
  }
  const SpaceViewLayout window = kSpaceViewLayout;
  window.right().set(VideoFixture::kWidth - 1);
  window.bottom().set(VideoFixture::kHeight - 1);
  window.width().set(VideoFixture::kWidth);
  window.height().set(VideoFixture::kHeight);
  kSpaceCameraPointer.set(kCamera);
  kBackdropPoints.set(kTable);
  kBackdropPointsOff.set(0);
  started = true;
}

void BackdropStep(benchmark::State& state) {
  start_backdrop();
  const std::vector<HostPoint> points = starting_points();
  for (std::uint32_t i = 0; i < kBackdropPointCount; ++i) {
    const BackdropPoint point = backdrop_point(kTable, i);
    point.kind().set(points[i].kind);
    point.x().set(points[i].x);
    point.y().set(points[i].y);
  }
  const SpaceCamera camera(kCamera);
  for (std::uint32_t i = 0; i < 3; ++i) camera.view_angles().angle(i).set(kTurn[i]);
  for (auto _ : state) {
    // Every frame turns the camera by the same angles from where it stood.
    for (std::uint32_t i = 0; i < 3; ++i) kCameraPrevious.view_angles().angle(i).set(0);
    game_call<GameFn::backdrop_points_draw>();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BackdropStep);

void HostBackdropLoop(benchmark::State& state) {
  start_backdrop();
  std::vector<HostPoint> points = starting_points();
  const long double yaw = static_cast<std::int32_t>(-kTurn[0] & 0x3FFF);
  const long double pitch = kTurn[1];
  const double roll = static_cast<double>((-kTurn[2]) & 0x3FFF) * 2.0 * M_PI / 16384.0;
  const auto du = static_cast<float>(yaw * kUnitsPerAngle);
  const auto dv = static_cast<float>(pitch * kUnitsPerAngle);
  const auto sine = static_cast<float>(std::sin(roll));
  const auto cosine = static_cast<float>(std::cos(roll));
  const std::int32_t cx = VideoFixture::kWidth / 2;
  const std::int32_t cy = VideoFixture::kHeight / 2;
  const auto right = static_cast<std::int32_t>(VideoFixture::kWidth - 1);
  const auto bottom = static_cast<std::int32_t>(VideoFixture::kHeight - 1);
  for (auto _ : state) {
    for (HostPoint& p : points) {
      float u = static_cast<float>(static_cast<long double>(p.x) + du);
      float v = static_cast<float>(static_cast<long double>(p.y) + dv);
      if (u >= kBound) u = static_cast<float>(static_cast<long double>(u) - 2 * kBound);
      else if (u < -kBound) u = static_cast<float>(static_cast<long double>(u) + 2 * kBound);
      if (v >= kBound) v = static_cast<float>(static_cast<long double>(v) - 2 * kBound);
      else if (v < -kBound) v = static_cast<float>(static_cast<long double>(v) + 2 * kBound);
      p.x = static_cast<float>(static_cast<long double>(u) * cosine -
                               static_cast<long double>(v) * sine);
      p.y = static_cast<float>(static_cast<long double>(u) * sine +
                               static_cast<long double>(v) * cosine);
      const std::int32_t sx = static_cast<std::int32_t>(p.x) + cx;
      const std::int32_t sy = static_cast<std::int32_t>(p.y) + cy;
      if (sx - 4 >= 0 && sx + 4 <= right && sy - 4 >= 0 && sy + 4 <= bottom) {
        for (std::uint32_t pixel = 0; pixel < kPatternPixels[static_cast<std::uint32_t>(p.kind)];
             ++pixel)
          game_call<GameFn::return_minus_one>();
      }
    }
    benchmark::DoNotOptimize(points.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(HostBackdropLoop);

std::string reference_of(const std::string& name) {
  return name == "BackdropStep" ? "HostBackdropLoop" : std::string{};
}

// Every benchmark with a reference is a frame's work on the space screens.
std::optional<bench_support::FrameBudget> budget_of(const std::string& name) {
  if (reference_of(name).empty()) return std::nullopt;
  return bench_support::FrameBudget{bench_support::kSpaceFrame};
}

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_with_frame_shares(argc, argv, reference_of, budget_of);
}
