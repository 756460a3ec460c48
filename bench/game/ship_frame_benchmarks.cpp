// One simulation frame of the space scene as the mode-9 screen runs it
// (`space_frame_step`: every ship's per-frame update, the shots, no
// drawing): eight computer-driven ships in a fight, 99 guided shots in
// flight and two ships with six firing beams each. The ships' systems, the
// flight and combat steps, the shots and the beams are the game's own; AI
// runs, firing decisions, panels, sounds and traces are empty game
// functions. Beside it a memset of the 640 x 480 frame: the ratio is the
// frame's cost in frame clears. The clock stands still, so every ship's
// fire and manoeuvre decisions are due in every frame; the beams' mounts,
// gauges and systems are put back before each frame so that all twelve
// keep firing.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "game/binding/function_table.h"
#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/screen/frame_globals.h"
#include "game/screen/game_clock.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/weapons/shot_table.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/render3d_maths_data.h"

namespace {

constexpr std::uint32_t kShips = 8;
constexpr std::uint32_t kBeamShips = 2;
constexpr std::uint32_t kMounts = 6;
constexpr std::uint32_t kShots = SpaceShot::kMostInFlight;

// Records in a free stretch of guest memory.
constexpr std::uint32_t kFirstRecord = 0x00C00000;
constexpr std::uint32_t kRecordBytes = 0x00080000;
constexpr std::uint32_t kShipList = 0x00C00000;
constexpr std::uint32_t kFirstShip = 0x00C01000;
constexpr std::uint32_t kShipBytes = 0x1000;
constexpr std::uint32_t kSystemSets = 0x00C10000;
constexpr std::uint32_t kSetBytes = 0x1000;
constexpr std::uint32_t kSystemsOffset = 0x200;
constexpr std::uint32_t kProgram = 0x00C20000;
constexpr std::uint32_t kShotTable = 0x00C30000;
constexpr std::uint32_t kShotObject = 0x00C40000;
constexpr std::uint32_t kShotInstance = 0x00C41000;
constexpr std::uint32_t kSpriteFile = 0x00C42000;
constexpr std::uint32_t kGauges = 0x00C50000;
constexpr std::uint32_t kBeams = 0x00C60000;
constexpr std::uint32_t kBeamBlock = 0x200;
constexpr std::uint32_t kBeamInstances = 0x00C70000;
// The first system of a set that a mount draws on.
constexpr std::uint32_t kFirstBeamSystem = 13;

// Around the player's ship at the origin, each about 250 units from it.
constexpr std::array<std::array<float, 3>, kShips> kPlaces = {{
    {0.0f, 0.0f, 0.0f},
    {0.0f, 250.0f, 0.0f},
    {250.0f, 0.0f, 0.0f},
    {0.0f, -250.0f, 0.0f},
    {-250.0f, 0.0f, 0.0f},
    {180.0f, 170.0f, 20.0f},
    {-170.0f, 180.0f, -20.0f},
    {0.0f, 10.0f, 250.0f},
}};

void no_work() {}
// A frame of the beams' animation from which they deal damage.
std::int32_t damage_frame(std::uint32_t) { return 5; }

ShipRecord ship(std::uint32_t index) { return ShipRecord(kFirstShip + kShipBytes * index); }
ShipSystemSet system_set(std::uint32_t index) {
  return ShipSystemSet(kSystemSets + kSetBytes * index);
}

void poke_scene_data() {
  poke_render3d_maths_data();
  // The flight step's distances: beam range, unlock, lock, flee, far and
  // near approach, close range.
  wrf32(0x4F8F20, 300.0f);
  wrf32(0x4F8F35, 900.0f);
  wrf32(0x4F8F39, 600.0f);
  wrf32(0x4F8F3D, 400.0f);
  wrf32(0x4F8F8B, 1000.0f);
  wrf32(0x4F8F8F, 200.0f);
  wrf32(0x4F8FF4, 100.0f);
  // The shots' turn rate; the beams' drain, damage, roll and falloff.
  wrf32(0x4FBCE4, 2.0F);
  wrf64(0x4FBD3E, 0.01);
  wrf64(0x4FBD46, 100.0);
  wrf64(0x4FBD4E, 0.5);
  wrf64(0x4FBF4C, 10000.0);
  wrf64(0x4FBF54, 1000.0);
  wrf64(0x4FBF5C, 100.0);
  wrf64(0x4FBF64, 0.5);
}

void build_fighters() {
  const ShipList list(kShipList);
  list.count().set(kShips);
  list.player().set(ship(0).address());
  for (std::uint32_t i = 0; i < kShips; ++i) {
    const ShipRecord fighter = ship(i);
    list.ship(i).set(fighter.address());
    fighter.kind().set(i == 0 ? kPlayerShipKind : 5);
    fighter.scene_index().set(static_cast<std::int32_t>(i));
    fighter.position().set(kPlaces[i]);
    fighter.angles().angle(0).set(0x400 * i);
    fighter.overall_condition().set(60);
    fighter.target().set(i == 0 ? ship(1).address() : ship(0).address());
    fighter.ai_on().set(1);
    fighter.ai_program().set(kProgram);
    const ShipSystemSet set = system_set(i);
    set.systems().set(set.address() + kSystemsOffset);
    set.count().set(ShipSystemSet::kOtherSystems);
    fighter.systems().set(set.address());
    ShipMotion(fighter).next_fire().set(static_cast<std::int32_t>(200 * i));
    ShipMotion(fighter).next_manoeuvre().set(static_cast<std::int32_t>(100 + 200 * i));
  }
  kShipListPointer.set(kShipList);
  kPlayerShipSystemsPointer.set(system_set(0).address());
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

// Ships 0 and 1 fire all six mounts at their targets, each for a hit, with
// its gauge full and its system powered.
void arm_beams() {
  SpaceSpriteFile(kSpriteFile).frame_count().set(8);
  for (std::uint32_t s = 0; s < kBeamShips; ++s) {
    const ShipRecord shooter = ship(s);
    shooter.beam_mount_count().set(kMounts);
    shooter.beams_in_flight().set(kMounts);
    const std::uint32_t systems = system_set(s).systems().get();
    for (std::uint32_t i = 0; i < kMounts; ++i) {
      const std::uint32_t n = kMounts * s + i;
      const BeamMount mount = shooter.beam_mount(i);
      build_beam(mount, kBeams + kBeamBlock * n);
      mount.offset().set({static_cast<float>(i), 2.0F, 1.0F});
      const SpriteInstance instance(kBeamInstances + SpriteInstance::kBytes * n);
      instance.file().set(kSpriteFile);
      mount.sprite_instance().set(instance.address());
      const ShipSystem system(systems + ShipSystem::kBytes * (kFirstBeamSystem + i));
      system.value().set(1000);
      system.maximum().set(1000);
      system.rate().set(40);
      mount.system().set(system.address());
      const GaugeItem gauge(kGauges + GaugeItem::kBytes * n);
      gauge.first_value().set(100);
      gauge.second_value().set(100);
      gauge.system().set(system.address());
      mount.gauge().set(gauge.address());
      mount.shot_length().set(100);
      mount.last_hit_time().set(static_cast<std::int32_t>(game_clock()) - 10);
      mount.firing().set(1);
    }
  }
}

// Shots of ships 1 to 7 guided at a far point that none reaches in a
// frame.
void launch_shots() {
  SpriteInstance(kShotInstance).file().set(kSpriteFile);
  kSpaceShotTable.set(kShotTable);
  for (std::uint32_t index = 0; index < kShots; ++index) {
    const SpaceShot shot = space_shot(index);
    shot.in_use().set(1);
    shot.kind().set(1);
    shot.speed().set(1000);
    shot.frame_count().set(4);
    shot.homing_distance().set(0x7FFFFFFF);
    shot.expiry().set(0x7FFFFFFF);
    shot.position().set({static_cast<float>(index), 0.0F, 1.0e6F});
    shot.angles().angle(0).set(600 + 5 * index);
    shot.angles().angle(1).set(200);
    shot.sprite_instance().set(kShotInstance);
    shot.shooter().set(ship(1 + index % (kShips - 1)).address());
    shot.target().set(ship(0).address());
    shot.object().set(kShotObject);
  }
  kSpaceShotsInFlight.set(static_cast<std::int32_t>(kShots));
}

// The bytes a frame of the beams changes: each firing ship's mounts and
// their count, the systems they draw on, and the gauges.
struct ChangedRun {
  std::uint32_t address, bytes;
};
constexpr std::uint32_t kMountRunBytes = 1436 + BeamMount::kBytes * kMounts - 1428;
constexpr std::array<ChangedRun, 5> kBeamRuns = {{
    {kFirstShip + 1428, kMountRunBytes},
    {kFirstShip + kShipBytes + 1428, kMountRunBytes},
    {kSystemSets + kSystemsOffset + ShipSystem::kBytes * kFirstBeamSystem,
     ShipSystem::kBytes * kMounts},
    {kSystemSets + kSetBytes + kSystemsOffset + ShipSystem::kBytes * kFirstBeamSystem,
     ShipSystem::kBytes * kMounts},
    {kGauges, GaugeItem::kBytes * kMounts * kBeamShips},
}};

class BeamRuns {
 public:
  BeamRuns() {
    for (const ChangedRun& run : kBeamRuns) {
      bytes_.resize(bytes_.size() + run.bytes);
      guest_copy_out(bytes_.data() + bytes_.size() - run.bytes, run.address, run.bytes);
    }
  }
  void put_back() const {
    const std::uint8_t* bytes = bytes_.data();
    for (const ChangedRun& run : kBeamRuns) {
      guest_copy_in(run.address, bytes, run.bytes);
      bytes += run.bytes;
    }
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

void prepare_fight() {
  prepare_guest_machine();
  rt_bind_guest_map();
  bind_game_functions();
  guest_zero_range(kFirstRecord, kRecordBytes);
  poke_scene_data();
  wr32(kGameClock, 100000);
  SpaceFrameState::frame_time.set(0.25F);
  kCurrentSpaceScreen.set(kMode9SpaceScreen);
  kCategory12On.set(1);
  build_fighters();
  arm_beams();
  launch_shots();
}

void MemsetOfTheFrame(benchmark::State& state) {
  std::vector<std::uint8_t> frame(kFrameBytes);
  std::uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(frame.data(), ++colour, frame.size());
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(MemsetOfTheFrame);

void SimulationFrameOfEightShipsInCombat(benchmark::State& state) {
  prepare_fight();
  const BeamRuns beams;
  std::deque<ScopedGameFunction> empty;
  for (const GameFn neighbour :
       {GameFn::run_ship_ai, GameFn::ai_start_pending_program, GameFn::ship_fire_beams,
        GameFn::ship_fire_projectile, GameFn::space_lock_panels, GameFn::space_unlock_panels,
        GameFn::ship_info_panels_update, GameFn::panel_draw_toggle_element,
        GameFn::panel_draw_text_element, GameFn::panel_draw_gauge_readouts,
        GameFn::fill_screen_rect, GameFn::debug_printf, GameFn::N_dbg_warp,
        GameFn::draw_object_3d, GameFn::ship_show_hit_effect, GameFn::ship_take_hit,
        GameFn::sprite_instance_free, GameFn::sound_play_effect, GameFn::sound_queue_effect,
        GameFn::sound_schedule_effect})
    empty.emplace_back(neighbour, &game_function<&no_work>);
  empty.emplace_back(GameFn::sprite_instance_draw, &game_function<&damage_frame>);
  for (auto _ : state) {
    beams.put_back();
    game_call<GameFn::space_frame_step>();
  }
  if (kSpaceShotsInFlight.get() != static_cast<std::int32_t>(kShots))
    state.SkipWithError("a shot ended");
  if (ship(0).beams_in_flight().get() + ship(1).beams_in_flight().get() !=
      static_cast<std::int32_t>(kMounts * kBeamShips))
    state.SkipWithError("a beam stopped");
}
BENCHMARK(SimulationFrameOfEightShipsInCombat);

}  // namespace

MERIX_BENCHMARK_MAIN_WITH_REFERENCE("MemsetOfTheFrame")
