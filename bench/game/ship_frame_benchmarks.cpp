// One frame of the space scene as the mode-9 screen runs it
// (`space_frame_step`: every ship's per-frame update, the shots, no
// drawing): eight computer-driven ships in a fight, 99 guided shots
// steering toward the player's ship and two ships with six firing beams each. The ships' systems, the
// flight and combat steps, the shots and the beams are the game's own; AI
// runs, firing decisions, panels, sounds and traces are empty game
// functions. And one frame of the same eight ships as the mode-7 screen
// draws them (`ship_frame_update` of each at detail level 0), every ship a
// textured hull of a few hundred faces drawn by the real 3D engine into
// the frame, once at the game's own resolution and once through the
// runtime's high-resolution pass at 4x, as a player sees it at the
// `RenderScale` of 4. Beside them a memset of the 640 x 480 frame: the
// ratios are the frames' costs in frame clears. Each frame is also reported
// as a share of the space screens' frame period; the drawn frame at 4x is
// aimed to take under 15% of it on one core. The clock stands still, so every ship's
// fire and manoeuvre decisions are due in every frame; the fight's records
// are put back before each frame, so that every frame is the same frame with
// all twelve beams firing. The drawn frames put them back untimed; the
// simulation frame, short enough for the timer's pause and resumption (about
// a frame memset here) to weigh on it, puts back what a frame changed inside
// its timed loop, and that putting back, timed alone in the same run, is
// taken off its time, ratio and share.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/frame_share_main.h"
#include "bench/support/guest_machine.h"
#include "game/all_bindings/bind_game_functions.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/render3d/maths_data.h"
#include "game/records/vector_records.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/screen/guest_runs.h"
#include "game/space/motion/ship_motion_fields.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/weapons/shot_table.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/hires_pass_state.h"
#include "runtime/host/host_options.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/pictures/picture_data.h"
#include "tests/game/pictures/ship_model_files.h"
#include "tests/game/space/motion/motion_data.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/memory_resources.h"
#include "tests/game/support/render3d_maths_data.h"
#include "tests/game/support/space_drawing_setup.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kShips = 8;
constexpr std::uint32_t kBeamShips = 2;
constexpr std::uint32_t kMounts = 6;
constexpr std::uint32_t kShots = SpaceShot::kMostInFlight;

// Records in a free stretch of guest memory, clear of the frame.
constexpr std::uint32_t kFirstRecord = 0x02000000;
constexpr std::uint32_t kRecordBytes = 0x00080000;
constexpr std::uint32_t kShipList = kFirstRecord;
constexpr std::uint32_t kFirstShip = kFirstRecord + 0x1000;
constexpr std::uint32_t kShipBytes = 0x1000;
constexpr std::uint32_t kSystemSets = kFirstRecord + 0x10000;
constexpr std::uint32_t kSetBytes = 0x1000;
constexpr std::uint32_t kSystemsOffset = 0x200;
constexpr std::uint32_t kProgram = kFirstRecord + 0x20000;
constexpr std::uint32_t kShotTable = kFirstRecord + 0x30000;
constexpr std::uint32_t kShotObject = kFirstRecord + 0x40000;
constexpr std::uint32_t kShotInstance = kFirstRecord + 0x41000;
constexpr std::uint32_t kSpriteFile = kFirstRecord + 0x42000;
constexpr std::uint32_t kGauges = kFirstRecord + 0x50000;
constexpr std::uint32_t kBeams = kFirstRecord + 0x60000;
constexpr std::uint32_t kBeamBlock = 0x200;
constexpr std::uint32_t kBeamInstances = kFirstRecord + 0x70000;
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

// Shots of ships 1 to 7 on their way to the player's ship from all sides,
// 1,100 to 1,500 units out: farther than a shot's speed, so none meets it
// in a frame. Each flies
// a little off the straight line, as guided shots do between their turns,
// so that every shot steers in every frame.
void launch_shots() {
  SpriteInstance(kShotInstance).file().set(kSpriteFile);
  kSpaceShotTable.set(kShotTable);
  const Vec3fValue target = ship(0).position().get();
  for (std::uint32_t index = 0; index < kShots; ++index) {
    const SpaceShot shot = space_shot(index);
    shot.in_use().set(1);
    shot.kind().set(1);
    shot.speed().set(1000);
    shot.frame_count().set(4);
    shot.homing_distance().set(0x7FFFFFFF);
    shot.expiry().set(0x7FFFFFFF);
    const float around = 0.7F * static_cast<float>(index);
    const float out = 1100.0F + 4.0F * static_cast<float>(index);
    const Vec3fValue from = {out * std::cos(around), out * std::sin(around),
                             30.0F * static_cast<float>(static_cast<int>(index % 9) - 4)};
    shot.position().set(from);
    const GuestFrame bearing(2 * 4);
    game_call<GameFn::angles_toward_point>(bearing.address(), target[0], target[1], target[2],
                                           from[0], from[1], from[2]);
    const std::int32_t off_line = 40 * (static_cast<std::int32_t>(index % 7) - 3);
    const auto heading = static_cast<std::int32_t>(rd32(bearing.address()));
    const auto pitch = static_cast<std::int32_t>(rd32(bearing.address() + 4));
    shot.angles().angle(0).set(static_cast<std::uint32_t>(masked_angle(heading + off_line)));
    shot.angles().angle(1).set(static_cast<std::uint32_t>(masked_angle(pitch - off_line)));
    shot.sprite_instance().set(kShotInstance);
    shot.shooter().set(ship(1 + index % (kShips - 1)).address());
    shot.target().set(ship(0).address());
    shot.object().set(kShotObject);
  }
  kSpaceShotsInFlight.set(static_cast<std::int32_t>(kShots));
}

std::vector<std::uint8_t> fight_records() {
  std::vector<std::uint8_t> bytes(kRecordBytes);
  guest_copy_out(bytes.data(), kFirstRecord, kRecordBytes);
  return bytes;
}

// The fight's records, kept once they are built and put back before every
// frame, so that each frame starts from the same scene.
class SavedFight {
 public:
  SavedFight() : bytes_(fight_records()) {}
  void put_back() const { guest_copy_in(kFirstRecord, bytes_.data(), kRecordBytes); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// What a frame changes in the fight's records, learnt from one frame run
// from the saved fight: the cache lines whose bytes it changed. Since every
// frame is the same frame, putting back these lines alone starts the next
// frame from the saved fight, at a small cost that can stay inside the
// timed loop and is timed on its own beside it.
class FrameUndo {
 public:
  FrameUndo(const SavedFight& fight, void (*frame)()) : fight_(fight) {
    fight.put_back();
    frame();
    after_frame_ = fight_records();
    constexpr std::uint32_t kLine = 64;
    for (std::uint32_t line = 0; line < kRecordBytes; line += kLine) {
      if (std::memcmp(fight.bytes().data() + line, after_frame_.data() + line, kLine) == 0)
        continue;
      if (!changed_.empty() && changed_.back().end == line)
        changed_.back().end += kLine;
      else
        changed_.push_back({line, line + kLine});
    }
    fight.put_back();
  }

  void put_back() const {
    for (const Stretch& stretch : changed_)
      guest_copy_in(kFirstRecord + stretch.begin, fight_.bytes().data() + stretch.begin,
                    stretch.end - stretch.begin);
  }

  // Whether the records hold what the first frame left in them: no later
  // frame changed bytes that the first one left alone.
  bool records_as_after_one_frame() const { return fight_records() == after_frame_; }

 private:
  struct Stretch {
    std::uint32_t begin;
    std::uint32_t end;
  };
  const SavedFight& fight_;
  std::vector<std::uint8_t> after_frame_;
  std::vector<Stretch> changed_;
};

void prepare_fight() {
  prepare_guest_machine();
  rt_bind_guest_map();
  bind_game_functions();
  guest_zero_range(kFirstRecord, kRecordBytes);
  poke_scene_data();
  poke_motion_data();
  wr32(kGameClock, 100000);
  SpaceFrameState::frame_time.set(0.25F);
  kCurrentSpaceScreen.set(kMode9SpaceScreen);
  kCategory12On.set(1);
  build_fighters();
  arm_beams();
  launch_shots();
}

// The neighbours that stay empty: AI runs, firing decisions, panels,
// traces, hit effects and sounds; the beams' sprites deal damage.
void fake_fight_neighbours(std::deque<ScopedGameFunction>& fakes) {
  for (const GameFn neighbour :
       {GameFn::run_ship_ai, GameFn::ai_start_pending_program, GameFn::ship_fire_beams,
        GameFn::ship_fire_projectile, GameFn::space_lock_panels, GameFn::space_unlock_panels,
        GameFn::ship_info_panels_update, GameFn::panel_draw_toggle_element,
        GameFn::panel_draw_text_element, GameFn::panel_draw_gauge_readouts,
        GameFn::fill_screen_rect, GameFn::debug_printf, GameFn::N_dbg_warp,
        GameFn::ship_show_hit_effect, GameFn::ship_take_hit, GameFn::sprite_instance_free,
        GameFn::sound_play_effect, GameFn::sound_queue_effect, GameFn::sound_schedule_effect})
    fakes.emplace_back(neighbour, &game_function<&no_work>);
  fakes.emplace_back(GameFn::sprite_instance_draw, &game_function<&damage_frame>);
}

// The drawn frame's view: from behind the fight along the world's y axis,
// every ship in front of the camera, 270 to 770 units from it.
constexpr Vec3fValue kCameraPlace = {0.0F, -520.0F, 0.0F};
// A drawn frame that covers fewer pixels than this drew too little.
constexpr std::size_t kLeastDrawnPixels = kFrameBytes / 20;

// The fight on the mode-7 screen at detail level 0: the renderer started
// over the frame as the screen starts it, every ship given the hull of
// ShipModelFiles (a few hundred textured faces, 160 units long) loaded
// through the model cache from files served from memory, and the render
// palette the model's, as the scene's start takes it.
void prepare_drawn_fight(GameFunctionFakes& library) {
  prepare_fight();
  kCurrentSpaceScreen.set(kMode7SpaceScreen);
  kViewDetailLevel.set(0);
  VideoFixture::describe_frame();
  poke_render3d_drawing_data();
  poke_picture_library_data();
  library.install(memory_resource_bindings());
  library.install(GameFn::sound_service, &game_function<&no_work>);
  g_memory_resources = {};
  serve_ship_model_files(build_ship_model_files("HULL"), "HULL");
  start_space_renderer();
  place_camera(kCameraPlace);
  std::uint32_t model = 0;
  for (std::uint32_t i = 0; i < kShips; ++i) model = give_ship_model(ship(i), "HULL.3D", "HULL.TEX");
  game_call<GameFn::set_render_palette>(Model(model).palette().get());
}

std::vector<std::uint8_t> frame_bytes() {
  std::vector<std::uint8_t> bytes(kFrameBytes);
  guest_copy_out(bytes.data(), VideoFixture::kFrame, bytes.size());
  return bytes;
}

// Written over rather than given back to the host, whose fresh pages would
// cost a fault each at the first pixel drawn into them.
void clear_frame() { fill_guest_run(VideoFixture::kFrame, 0, kFrameBytes); }

void update_every_ship() {
  const ShipList ships(kShipListPointer.get());
  for (std::uint32_t i = 0; i < ships.count().get(); ++i)
    game_call<GameFn::ship_frame_update>(ships.ship(i).get());
}

// Called from outside the space frame loop, the runtime's replacement of
// `N_hr_begin` opens no high-resolution pass.
void draw_frame() {
  game_call_named_entry<GameFn::N_hr_begin>();
  update_every_ship();
}

// The frame as the space frame loop draws it at the `RenderScale` of 4: its
// `N_hr_begin` opens the pass (the window blown up into the render target),
// the ships are drawn into the render target and the pass is closed (every
// block folded back into the frame and the render target kept as the large
// picture), as the loop's `N_hr_end` closes it.
constexpr int kHighResolutionScale = 4;
void draw_frame_at_high_resolution() {
  game_call_address_from(hires::kSpaceFrameLoopFirst, hires::kSpaceFrameLoopFirst,
                         game_function_info(GameFn::N_hr_begin).guest_address);
  update_every_ship();
  rt_close_hires_pass();
}

bool every_ship_placed() {
  for (std::uint32_t i = 0; i < kShips; ++i) {
    for (const float coordinate : ship(i).position().get())
      if (!std::isfinite(coordinate)) return false;
  }
  return true;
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

void step_space_frame() { game_call<GameFn::space_frame_step>(); }

// The simulation frame's fight with its frame's changes learnt; `time` runs
// the timed loop.
void time_simulation_frames(benchmark::State& state,
                            void (*time)(benchmark::State&, const FrameUndo&)) {
  prepare_fight();
  const SavedFight fight;
  std::deque<ScopedGameFunction> empty;
  fake_fight_neighbours(empty);
  empty.emplace_back(GameFn::draw_object_3d, &game_function<&no_work>);
  const FrameUndo undo(fight, &step_space_frame);
  time(state, undo);
  if (!undo.records_as_after_one_frame())
    state.SkipWithError("a frame changed the records otherwise than the first frame");
}

// The harness of the simulation frame alone: the frame's changes put back.
void PuttingBackTheSimulationFrame(benchmark::State& state) {
  time_simulation_frames(state, [](benchmark::State& timed, const FrameUndo& undo) {
    // The records as a frame leaves them before and after the loop, as the
    // frames' loop has them and as its closing check wants them.
    step_space_frame();
    for (auto _ : timed) {
      undo.put_back();
      benchmark::ClobberMemory();
    }
    step_space_frame();
  });
}
BENCHMARK(PuttingBackTheSimulationFrame);

// Each frame's changes put back before it inside the timed loop; the report
// takes off the time of putting them back, timed alone above.
void SimulationFrameOfEightShipsInCombat(benchmark::State& state) {
  time_simulation_frames(state, [](benchmark::State& timed, const FrameUndo& undo) {
    for (auto _ : timed) {
      undo.put_back();
      step_space_frame();
    }
  });
  if (kSpaceShotsInFlight.get() != static_cast<std::int32_t>(kShots))
    state.SkipWithError("a shot ended");
  if (ship(0).beams_in_flight().get() + ship(1).beams_in_flight().get() !=
      static_cast<std::int32_t>(kMounts * kBeamShips))
    state.SkipWithError("a beam stopped");
  if (!every_ship_placed()) state.SkipWithError("a ship's position is not a number");
}
BENCHMARK(SimulationFrameOfEightShipsInCombat);

// The frame's ship updates on the mode-7 screen, each ship drawn by
// `draw`; between frames, untimed, the fight's records are put back and the
// frame cleared, so that every frame draws the same picture afresh.
void time_drawn_frames(benchmark::State& state, void (*draw)()) {
  GameFunctionFakes library;
  prepare_drawn_fight(library);
  std::deque<ScopedGameFunction> empty;
  fake_fight_neighbours(empty);
  const SavedFight fight;
  clear_frame();
  draw();
  const std::vector<std::uint8_t> drawn = frame_bytes();
  if (static_cast<std::size_t>(std::count_if(drawn.begin(), drawn.end(), [](std::uint8_t pixel) {
        return pixel != 0;
      })) < kLeastDrawnPixels) {
    state.SkipWithError("the ships covered too little of the frame");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    fight.put_back();
    clear_frame();
    state.ResumeTiming();
    draw();
  }
  if (frame_bytes() != drawn) state.SkipWithError("the last frame drew another picture");
  // The renderer's buffers go back to the heap, which the next run starts
  // afresh.
  game_call<GameFn::render_shutdown>();
}

void DrawnFrameOfEightShipsInCombat(benchmark::State& state) {
  time_drawn_frames(state, &draw_frame);
}
BENCHMARK(DrawnFrameOfEightShipsInCombat);

void DrawnFrameOfEightShipsInCombatAt4x(benchmark::State& state) {
  const auto scale_before = g_host_options.render_scale;
  g_host_options.render_scale = kHighResolutionScale;
  time_drawn_frames(state, &draw_frame_at_high_resolution);
  g_host_options.render_scale = scale_before;
  if (g_hires_pass.last.window.scale != kHighResolutionScale)
    state.SkipWithError("no high-resolution pass at 4x was drawn");
}
BENCHMARK(DrawnFrameOfEightShipsInCombatAt4x);

std::optional<bench_support::FrameBudget> budget_of(const std::string& name) {
  if (name == "MemsetOfTheFrame" || name == "PuttingBackTheSimulationFrame") return std::nullopt;
  if (name == "DrawnFrameOfEightShipsInCombatAt4x")
    return bench_support::FrameBudget{bench_support::kSpaceFrame, 0.15};
  return bench_support::FrameBudget{bench_support::kSpaceFrame};
}

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_with_frame_shares(
      argc, argv, [](const std::string&) { return "MemsetOfTheFrame"; }, budget_of,
      [](const std::string& name) {
        return name == "SimulationFrameOfEightShipsInCombat" ? "PuttingBackTheSimulationFrame"
                                                             : "";
      });
}
