// One frame of 99 guided shots in flight, every one steering and turning
// toward a far target, with the 3D maths and the ship queries built and the
// drawing neighbours empty game functions; beside it 99 calls of a game
// function that only returns -1. The ratio over 99 is the cost of one shot
// in empty game calls. The table is put back before each frame so that every
// frame does the same work.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bench/support/frame_share_main.h"
#include "bench/support/guest_machine.h"
#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/render3d/render3d_bindings.h"
#include "game/shell/shell_bindings.h"
#include "game/space/combat/space_combat_bindings.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/weapons/shot_table.h"
#include "game/space/weapons/space_weapon_bindings.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/render3d_maths_data.h"

namespace {

constexpr std::uint32_t kShots = SpaceShot::kMostInFlight;
constexpr std::uint32_t kTable = 0x00C00000;
constexpr std::uint32_t kShooter = 0x00C10000;
constexpr std::uint32_t kTarget = 0x00C20000;
constexpr std::uint32_t kTargetSystems = 0x00C30000;
constexpr std::uint32_t kObject = 0x00C40000;
constexpr std::uint32_t kInstance = 0x00C41000;
constexpr std::uint32_t kSpriteFile = 0x00C42000;

std::int32_t no_drawing(std::uint32_t) { return 0; }

constexpr std::array kEmptyDrawing = {
    GameBinding{GameFn::sprite_instance_draw, &game_function<&no_drawing>},
    GameBinding{GameFn::draw_object_3d, &game_function<&no_drawing>},
};

void prepare_machine() {
  prepare_guest_machine();
  rt_bind_guest_map();
  install_game_bindings(shell_bindings());
  install_game_bindings(render3d_bindings());
  install_game_bindings(space_combat_bindings());
  install_game_bindings(space_weapon_bindings());
  install_game_bindings(kEmptyDrawing);
  poke_render3d_maths_data();
}

// The shots, spread along a line and turned a little away from the target,
// which stands far ahead and is never reached in one frame; all of them
// inside the guidance cone, so that none looks for another target.
std::vector<std::uint8_t> guided_volleys() {
  wr32(kGameClock, 1000);
  SpaceFrameState::frame_time.set(0.25F);
  kCurrentSpaceScreen.set(kMode7SpaceScreen);
  kCategory12On.set(1);
  wrf32(0x4FBCE4, 2.0F);
  const ShipRecord shooter(kShooter);
  shooter.kind().set(5);
  shooter.scene_index().set(1);
  const ShipRecord target(kTarget);
  target.kind().set(4);
  target.scene_index().set(3);
  target.size().set(50.0F);
  target.position().set({0.0F, 1.0e6F, 0.0F});
  target.systems().set(kTargetSystems);
  SpriteInstance(kInstance).file().set(kSpriteFile);
  SpaceSpriteFile(kSpriteFile).frame_count().set(4);

  kSpaceShotTable.set(kTable);
  for (std::uint32_t index = 0; index < kShots; ++index) {
    const SpaceShot shot = space_shot(index);
    shot.in_use().set(1);
    shot.kind().set(1);
    shot.speed().set(1000);
    shot.frame_count().set(4);
    shot.homing_distance().set(0x7FFFFFFF);
    shot.expiry().set(0x7FFFFFFF);
    shot.position().set({static_cast<float>(index), 0.0F, 0.0F});
    shot.angles().angle(0).set(600 + 5 * index);
    shot.angles().angle(1).set(200);
    shot.sprite_instance().set(kInstance);
    shot.shooter().set(kShooter);
    shot.target().set(kTarget);
    shot.object().set(kObject);
  }
  kSpaceShotsInFlight.set(static_cast<std::int32_t>(kShots));
  std::vector<std::uint8_t> table(SpaceShot::kBytes * SpaceShot::kTableEntries);
  guest_copy_out(table.data(), kTable, table.size());
  return table;
}

void NinetyNineEmptyGameCalls(benchmark::State& state) {
  prepare_machine();
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < kShots; ++i)
      benchmark::DoNotOptimize(game_call<GameFn::return_minus_one>());
  }
}
BENCHMARK(NinetyNineEmptyGameCalls);

void FrameOfNinetyNineGuidedShots(benchmark::State& state) {
  prepare_machine();
  const std::vector<std::uint8_t> table = guided_volleys();
  for (auto _ : state) {
    guest_copy_in(kTable, table.data(), table.size());
    game_call<GameFn::space_shots_update>();
  }
  if (kSpaceShotsInFlight.get() != static_cast<std::int32_t>(kShots))
    state.SkipWithError("a shot ended");
}
BENCHMARK(FrameOfNinetyNineGuidedShots);

}  // namespace

MERIX_FRAME_BENCHMARK_MAIN("NinetyNineEmptyGameCalls", bench_support::kSpaceFrame)
