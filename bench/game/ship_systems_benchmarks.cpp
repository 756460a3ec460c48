// One frame of a ship's systems, which every ship of the space scene runs
// every frame: the player's 35-system set under computer control and another
// ship's 20-system set, with the real power economy, value steps, percentage
// getters and automatic targets. The clock moves on by a frame's ticks each
// turn, so the damage check comes round as often as in play. Sounds, drawing
// and traces are game functions that only return. Beside them the call of a
// game function that only returns -1, the least any call costs.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "bench/support/frame_share_main.h"
#include "bench/support/guest_machine.h"
#include "game/all_bindings/bind_game_functions.h"
#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/automatic_targets.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kPlayerSet = 0x00C00000;
constexpr std::uint32_t kOtherSet = 0x00C00400;
constexpr std::uint32_t kPlayerSystemsArray = 0x00C01000;
constexpr std::uint32_t kOtherSystemsArray = 0x00C03000;
constexpr std::uint32_t kPlayerShip = 0x00C05000;
constexpr std::uint32_t kOtherShip = 0x00C06000;
constexpr std::uint32_t kMode9Screen = 0x00C07000;
constexpr std::uint32_t kFrameTicks = 10;

void nothing() {}

constexpr std::array kSilentNeighbours = {
    GameBinding{GameFn::sound_play_effect, &game_function<&nothing>},
    GameBinding{GameFn::sound_queue_effect, &game_function<&nothing>},
    GameBinding{GameFn::sound_schedule_effect, &game_function<&nothing>},
    GameBinding{GameFn::power_warning_sounds, &game_function<&nothing>},
    GameBinding{GameFn::panel_draw_gauge_readouts, &game_function<&nothing>},
    GameBinding{GameFn::debug_printf, &game_function<&nothing>},
    GameBinding{GameFn::N_dbg_msg, &game_function<&nothing>},
    GameBinding{GameFn::ship_destroy, &game_function<&nothing>},
};

constexpr std::array kLists = {
    kAutoTargetListA, kAutoTargetListB, kAutoTargetListC, kAutoTargetListD, kAutoTargetListE,
    kAutoTargetListF, kAutoTargetListG, kAutoTargetListH, kAutoTargetListI, kAutoTargetListJ};

// The percentage scales and divisors of the game's data that the frame
// reaches, all 100, and the generators' intervals.
constexpr std::array kHundreds = {0x4F8551u, 0x4F8E94u, 0x4F8E9Cu, 0x4F855Du, 0x4F8565u,
                                  0x4F8585u, 0x4F859Du, 0x4F85A5u, 0x4F85C5u, 0x4F85E9u,
                                  0x4F8605u, 0x4F860Du, 0x4F8615u, 0x4F861Du, 0x4F863Du,
                                  0x4F8645u, 0x4F864Du, 0x4F8655u, 0x4F865Du, 0x4F8665u};

void plant_game_data() {
  for (const std::uint32_t address : kHundreds) wrf64(address, 100.0);
  wrf32(0x4F8559, 10.0f);
  wrf32(0x4F8599, 20.0f);
  wrf32(0x4F85F9, 291.0f);
  wrf64(0x4F8625, 291.0);
  for (std::uint32_t k = 0; k < kAutoTargetHandlerFunctions.size(); ++k)
    wr32(kAutoTargetHandlerTable + 4 * k, guest_address_of(kAutoTargetHandlerFunctions[k]));
  // Each list names three systems, then the end.
  for (std::uint32_t n = 0; n < kLists.size(); ++n) {
    for (std::uint32_t i = 0; i < 3; ++i) wr32(kLists[n] + 4 * i, (n * 3 + i) % 32);
    wr32(kLists[n] + 12, ShipSystemSet::kPlayerSystems);
  }
}

// A set of `count` systems of mixed categories, somewhat worn.
void make_set(std::uint32_t set_address, std::uint32_t systems, std::int32_t count,
              std::uint32_t ship) {
  const ShipSystemSet set(set_address);
  set.systems().set(systems);
  set.count().set(count);
  set.owner().set(ship);
  ShipRecord(ship).systems().set(set_address);
  for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(count); ++id) {
    const ShipSystem system = set.system(id);
    system.category().set(static_cast<std::int32_t>(id % 13) + 1);
    system.maximum().set(100);
    system.value().set(70 + static_cast<std::int32_t>(id % 20));
    system.value2().set(90);
    system.change_period().set(20);
    system.level_max().set(10);
    system.level().set(static_cast<std::int32_t>(id % 3));
    system.level2().set(1);
    system.share().set(50);
    system.condition().set(80);
  }
}

void prepare_machine() {
  prepare_guest_machine();
  bind_game_functions();
  rt_bind_guest_map();
  install_game_bindings(kSilentNeighbours);
  plant_game_data();
  make_set(kPlayerSet, kPlayerSystemsArray, ShipSystemSet::kPlayerSystems, kPlayerShip);
  make_set(kOtherSet, kOtherSystemsArray, ShipSystemSet::kOtherSystems, kOtherShip);
  kPlayerShipSystemsPointer.set(kPlayerSet);
  Mode9Screen(kMode9Screen).computer_control().set(1);
  kMode9ScreenPointer.set(kMode9Screen);
  kCurrentSpaceScreen.set(kMode7SpaceScreen);
  wr32(kGameClock, 100000);
}

void EmptyGameCall(benchmark::State& state) {
  prepare_machine();
  for (auto _ : state) benchmark::DoNotOptimize(game_call<GameFn::return_minus_one>());
}
BENCHMARK(EmptyGameCall);

void frames_of(benchmark::State& state, std::uint32_t set) {
  prepare_machine();
  for (auto _ : state) {
    wr32(kGameClock, game_clock() + kFrameTicks);
    game_call<GameFn::ship_systems_step>(set);
  }
}

void FrameOfThePlayersSet(benchmark::State& state) { frames_of(state, kPlayerSet); }
BENCHMARK(FrameOfThePlayersSet);

void FrameOfAnotherShipsSet(benchmark::State& state) { frames_of(state, kOtherSet); }
BENCHMARK(FrameOfAnotherShipsSet);

}  // namespace

MERIX_FRAME_BENCHMARK_MAIN("EmptyGameCall", bench_support::kSpaceFrame)
