// One frame of the scanner over a full scene, eight ships with full tracks
// and heading lines and a hundred shots in flight, drawn with the game's
// primitives into the frame, beside a memset of the whole 640 x 480 frame;
// the ratio is the frame's cost over that of clearing the frame once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "bench/support/frame_share_main.h"
#include "bench/support/video_machine.h"
#include "game/all_bindings/bind_game_functions.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/space/scanner/scanner_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/render3d_maths_data.h"

namespace {

constexpr std::uint32_t kShipList = 0x00600000;
constexpr std::uint32_t kShips = 0x00601000;
constexpr std::uint32_t kShotTable = 0x00610000;
constexpr std::uint32_t kShipCount = 8;
constexpr std::uint32_t kClock = 100000;

void place_ship(std::uint32_t index) {
  const ShipRecord ship(kShips + ShipRecord::kBytes * index);
  const auto offset = static_cast<float>(index) * 40.0f - 160.0f;
  ship.kind().set(static_cast<std::uint8_t>(index == 0 ? kPlayerShipKind : 3));
  ship.position().set({index == 0 ? 0.0f : offset, offset / 2, offset / 3});
  ship.angles().angle(0).set(index * 1000);
  ship.readout_value().set(static_cast<float>(index) * 5.0f);
  ship.colour().set(static_cast<std::int32_t>(140 + index));
  ship.stalk_colour().set(static_cast<std::int32_t>(150 + index));
  ship.next_track_sample().set(static_cast<std::int32_t>(kClock + 100000));
  for (std::uint32_t j = 0; j < ShipRecord::kTrackEntries; ++j) {
    const auto back = static_cast<float>(5 - j) * 20.0f;
    ship.track_entry(j).set({offset - back, offset / 2 + back, offset / 3 + 1.0f});
  }
  const ShipList list(kShipList);
  list.ship(index).set(ship.address());
}

void start_scanner() {
  static bool started = false;
  if (started) return;
  start_video_machine();
  bind_game_functions();
  VideoFixture::poke_drawing_image();
  poke_render3d_maths_data();
  const ScannerScale scale = ScannerState::scale;
  scale.range().set(1000);
  scale.grid_spacing().set(16);
  scale.across_divisor().set(5.0f);
  scale.height_divisor().set(5.0f);
  scale.depth_across_divisor().set(20.0f);
  scale.depth_up_divisor().set(20.0f);
  scale.mark_half_size().set(2);
  kGridPhasePerUnit.set(0.2);
  kStripUnitsPerPhase.set(10.0);
  kStripSlope.set(0.5);
  kHeadingPerSpeed.set(10.0f);
  ScannerState::good_rating.set(1);
  ScannerState::quality.set(100);
  wr32(kGameClock, kClock);
  const ShipList list(kShipList);
  list.count().set(kShipCount);
  for (std::uint32_t i = 0; i < kShipCount; ++i) place_ship(i);
  list.player().set(list.ship(0).get());
  list.selected().set(list.ship(3).get());
  kShipListPointer.set(kShipList);
  kSpaceShotTable.set(kShotTable);
  for (std::uint32_t k = 0; k < SpaceShot::kTableEntries; ++k) {
    const SpaceShot shot(kShotTable + SpaceShot::kBytes * k);
    shot.in_use().set(1);
    const auto along = static_cast<float>(k) * 8.0f - 400.0f;
    shot.position().set({along, along / 4, along / 2});
  }
  started = true;
}

void ScannerFrame(benchmark::State& state) {
  start_scanner();
  const ShipRecord player(ShipList(kShipList).player().get());
  float drift = 0;
  for (auto _ : state) {
    // The rating stays ahead of the clock and the player drifts, so the
    // grid scrolls on every frame.
    ScannerState::rating_time.set(static_cast<std::int32_t>(kClock + 1000));
    drift = drift > 100 ? 0 : drift + 1.5f;
    player.position().set({drift, 0, 0});
    game_call<GameFn::scanner_draw>();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ScannerFrame);

void FrameMemset(benchmark::State& state) {
  start_scanner();
  std::uint8_t* frame = guest_ptr(rd32(kScreenFrame));
  for (auto _ : state) {
    std::memset(frame, 130, kFrameBytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FrameMemset);

std::string reference_of(const std::string& name) {
  return name == "ScannerFrame" ? "FrameMemset" : std::string{};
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
