// One frame of the flight step of eight computer-driven ships in a fight,
// all within beam range of their targets: the player's ship looks for a
// stronger target every frame, every ship runs its AI program every frame
// and its fire and manoeuvre decisions come round as the clock advances.
// Weapons, AI runs, panels and traces are empty game functions. Beside it
// eight empty game calls, so that the ratio is the cost of one ship's step
// in empty game calls.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <deque>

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
#include "tests/game/support/render3d_maths_data.h"

namespace {

constexpr std::uint32_t kShips = 8;
constexpr std::uint32_t kShipList = 0x00C00000;
constexpr std::uint32_t kFirstShip = 0x00C01000;
constexpr std::uint32_t kShipBytes = 0x1000;
constexpr std::uint32_t kSystemSets = 0x00C10000;
constexpr std::uint32_t kSetBytes = 0x1000;
constexpr std::uint32_t kProgram = 0x00C20000;
constexpr std::uint32_t kFrameTicks = 29;

void nothing() {}

// Where each ship stands: around the player's ship at the origin, each
// about 250 units from it.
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

ShipRecord ship(std::uint32_t index) { return ShipRecord(kFirstShip + kShipBytes * index); }

void prepare_fight() {
  prepare_guest_machine();
  rt_bind_guest_map();
  bind_game_functions();
  poke_render3d_maths_data();
  // Beam range, unlock, lock, flee, far and near approach, close range.
  wrf32(0x4F8F20, 300.0f);
  wrf32(0x4F8F35, 900.0f);
  wrf32(0x4F8F39, 600.0f);
  wrf32(0x4F8F3D, 400.0f);
  wrf32(0x4F8F8B, 1000.0f);
  wrf32(0x4F8F8F, 200.0f);
  wrf32(0x4F8FF4, 100.0f);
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
    const ShipSystemSet set(kSystemSets + kSetBytes * i);
    set.systems().set(set.address() + ShipSystemSet::kBytes);
    set.count().set(ShipSystemSet::kOtherSystems);
    fighter.systems().set(set.address());
    ShipMotion(fighter).next_fire().set(static_cast<std::int32_t>(200 * i));
    ShipMotion(fighter).next_manoeuvre().set(static_cast<std::int32_t>(100 + 200 * i));
  }
  kShipListPointer.set(kShipList);
  wr32(kGameClock, 100000);
}

void EightEmptyGameCalls(benchmark::State& state) {
  prepare_guest_machine();
  rt_bind_guest_map();
  bind_game_functions();
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < kShips; ++i)
      benchmark::DoNotOptimize(game_call<GameFn::return_minus_one>());
  }
}
BENCHMARK(EightEmptyGameCalls);

void FlightStepOfEightShips(benchmark::State& state) {
  prepare_fight();
  std::deque<ScopedGameFunction> empty;
  for (const GameFn neighbour :
       {GameFn::run_ship_ai, GameFn::ai_start_pending_program, GameFn::ship_fire_beams,
        GameFn::ship_fire_projectile, GameFn::space_lock_panels, GameFn::space_unlock_panels,
        GameFn::ship_info_panels_update, GameFn::panel_draw_toggle_element,
        GameFn::panel_draw_text_element, GameFn::fill_screen_rect, GameFn::debug_printf,
        GameFn::N_dbg_warp})
    empty.emplace_back(neighbour, &game_function<&nothing>);
  for (auto _ : state) {
    wr32(kGameClock, game_clock() + kFrameTicks);
    for (std::uint32_t i = 0; i < kShips; ++i)
      game_call<GameFn::ship_update_step>(ship(i).address());
  }
  benchmark::DoNotOptimize(rd32(kGameClock));
}
BENCHMARK(FlightStepOfEightShips);

}  // namespace

MERIX_FRAME_BENCHMARK_MAIN("EightEmptyGameCalls", bench_support::kSpaceFrame)
