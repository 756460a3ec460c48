// One frame of the player's ship with its six beams firing at a target:
// the upkeep drains the six gauges and the hit step places, animates and
// draws each beam and deals its damage, with the 3D maths, the ship queries
// and the random draws built, and the drawing, the hit flash and the hit
// itself empty game functions; beside it one empty game call. The ratio is
// the cost of the ship's frame in empty game calls. The ship's beams, gauges
// and systems are put back before each frame so that every frame does the
// same work; the put-back of about 1.6 KB costs little beside the frame.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bench/support/frame_share_main.h"
#include "bench/support/guest_machine.h"
#include "game/binding/game_function.h"
#include "game/crt/crt_text_bindings.h"
#include "game/debug/debug_bindings.h"
#include "game/pictures/model_records.h"
#include "game/records/game_clock.h"
#include "game/render3d/render3d_bindings.h"
#include "game/shell/shell_bindings.h"
#include "game/space/beams/space_beam_bindings.h"
#include "game/space/combat/space_combat_bindings.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/render3d_maths_data.h"

namespace {

constexpr std::uint32_t kMounts = 6;
// Records in a free stretch of guest memory, one block each.
constexpr std::uint32_t kShip = 0x00C00000;
constexpr std::uint32_t kTarget = 0x00C01000;
constexpr std::uint32_t kPlayerSystems = 0x00C02000;
constexpr std::uint32_t kSystems = 0x00C03000;
constexpr std::uint32_t kTargetSystems = 0x00C08000;
constexpr std::uint32_t kGauges = 0x00C09000;
constexpr std::uint32_t kBeams = 0x00C0A000;  // per mount: object, level, model, part, end
constexpr std::uint32_t kBeamBlock = 0x200;
constexpr std::uint32_t kSpriteFile = 0x00C10000;
constexpr std::uint32_t kInstances = 0x00C11000;
// The records of the scene, and the three runs of bytes that a frame
// changes: the mounts, their systems and the gauges.
constexpr std::uint32_t kFirstRecord = kShip;
constexpr std::uint32_t kRecordBytes = 0x00012000;
struct ChangedRun {
  std::uint32_t address, bytes;
};
constexpr ChangedRun kChangedRuns[] = {
    {kShip + 1436, BeamMount::kBytes * kMounts},
    {kSystems + ShipSystem::kBytes * 13, ShipSystem::kBytes * kMounts},
    {kGauges, GaugeItem::kBytes * kMounts},
};

// A frame of the beams' animation from which they deal damage.
std::int32_t damage_frame(std::uint32_t) { return 5; }
void no_work() {}

constexpr std::array kEmptyNeighbours = {
    GameBinding{GameFn::sprite_instance_draw, &game_function<&damage_frame>},
    GameBinding{GameFn::draw_object_3d, &game_function<&no_work>},
    GameBinding{GameFn::ship_show_hit_effect, &game_function<&no_work>},
    GameBinding{GameFn::ship_take_hit, &game_function<&no_work>},
    GameBinding{GameFn::sprite_instance_free, &game_function<&no_work>},
};

void prepare_machine() {
  prepare_guest_machine();
  rt_bind_guest_map();
  install_game_bindings(shell_bindings());
  install_game_bindings(crt_text_bindings());
  install_game_bindings(debug_bindings());
  install_game_bindings(render3d_bindings());
  install_game_bindings(space_combat_bindings());
  install_game_bindings(space_beam_bindings());
  install_game_bindings(kEmptyNeighbours);
  poke_render3d_maths_data();
}

void build_beam(const BeamMount& mount, std::uint32_t block) {
  const Object3D beam(block);
  const ModelListEntry level(block + 0x80);
  const Model model(block + 0xA0);
  const ModelPart part(block + 0x100);
  part.points().set(block + 0x180);
  model.parts().set(part.address());
  level.model().set(model.address());
  beam.lod_table().set(level.address());
  mount.beam_object().set(beam.address());
}

// The player's ship 2000 units from a slow target, each mount firing for a
// hit with its gauge full and its system powered; the game's data gives
// the drain, damage, roll and falloff constants.
std::vector<std::uint8_t> six_firing_beams() {
  guest_zero_range(kFirstRecord, kRecordBytes);
  wr32(kGameClock, 10000);
  kCurrentSpaceScreen.set(kMode7SpaceScreen);
  wrf64(0x4FBD3E, 0.01);
  wrf64(0x4FBD46, 100.0);
  wrf64(0x4FBD4E, 0.5);
  wrf64(0x4FBF4C, 10000.0);
  wrf64(0x4FBF54, 1000.0);
  wrf64(0x4FBF5C, 100.0);
  wrf64(0x4FBF64, 0.5);

  const ShipRecord target(kTarget);
  target.kind().set(4);
  target.scene_index().set(1);
  target.position().set({300.0F, 2000.0F, -100.0F});
  target.readout_value().set(20.0F);
  target.systems().set(kTargetSystems);
  const ShipRecord ship(kShip);
  ship.kind().set(kPlayerShipKind);
  ship.position().set({0.0F, 0.0F, 0.0F});
  ship.angles().angle(0).set(300);
  ship.target().set(kTarget);
  ship.systems().set(kPlayerSystems);
  ShipSystemSet(kPlayerSystems).systems().set(kSystems);
  ship.beam_mount_count().set(kMounts);
  ship.beams_in_flight().set(kMounts);
  SpaceSpriteFile(kSpriteFile).frame_count().set(8);
  for (std::uint32_t i = 0; i < kMounts; ++i) {
    const BeamMount mount = ship.beam_mount(i);
    build_beam(mount, kBeams + kBeamBlock * i);
    mount.offset().set({static_cast<float>(i), 2.0F, 1.0F});
    const SpriteInstance instance(kInstances + SpriteInstance::kBytes * i);
    instance.file().set(kSpriteFile);
    mount.sprite_instance().set(instance.address());
    const ShipSystem system(kSystems + ShipSystem::kBytes * (13 + i));
    system.value().set(1000);
    system.maximum().set(1000);
    system.rate().set(40);
    mount.system().set(system.address());
    const GaugeItem gauge(kGauges + GaugeItem::kBytes * i);
    gauge.first_value().set(100);
    gauge.second_value().set(100);
    gauge.system().set(system.address());
    mount.gauge().set(gauge.address());
    mount.shot_length().set(100);
    mount.last_hit_time().set(10000 - 10);
    mount.firing().set(1);
  }
  std::vector<std::uint8_t> runs;
  for (const ChangedRun& run : kChangedRuns) {
    runs.resize(runs.size() + run.bytes);
    guest_copy_out(runs.data() + runs.size() - run.bytes, run.address, run.bytes);
  }
  return runs;
}

void put_back(const std::vector<std::uint8_t>& runs) {
  const std::uint8_t* bytes = runs.data();
  for (const ChangedRun& run : kChangedRuns) {
    guest_copy_in(run.address, bytes, run.bytes);
    bytes += run.bytes;
  }
}

void EmptyGameCall(benchmark::State& state) {
  prepare_machine();
  for (auto _ : state) benchmark::DoNotOptimize(game_call<GameFn::return_minus_one>());
}
BENCHMARK(EmptyGameCall);

void FrameOfSixFiringBeams(benchmark::State& state) {
  prepare_machine();
  const std::vector<std::uint8_t> runs = six_firing_beams();
  for (auto _ : state) {
    put_back(runs);
    game_call<GameFn::ship_update_beams>(kShip);
  }
  if (ShipRecord(kShip).beams_in_flight().get() != static_cast<std::int32_t>(kMounts))
    state.SkipWithError("a beam stopped");
}
BENCHMARK(FrameOfSixFiringBeams);

}  // namespace

MERIX_FRAME_BENCHMARK_MAIN("EmptyGameCall", bench_support::kSpaceFrame)
