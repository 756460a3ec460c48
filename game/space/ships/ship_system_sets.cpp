#include "game/space/ships/ship_system_sets.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/assertion_end.h"
#include "game/shell/memory.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_set_walk.h"

namespace {

// Of the game's data: the templates of the two kinds of set and the
// player's name.
constexpr std::uint32_t kPlayerTemplate = 0x562A28;
constexpr std::uint32_t kOtherTemplate = 0x563F7C;
constexpr std::uint32_t kPlayerSetName = 0x4F8358;
constexpr std::uint32_t kResetDebugFormat = 0x4F81F3;

// Source lines passed to the allocation and release entries.
constexpr std::uint32_t kPlayerSetLine = 239;
constexpr std::uint32_t kPlayerSystemsLine = 249;
constexpr std::uint32_t kOtherSetLine = 261;
constexpr std::uint32_t kOtherSystemsLine = 264;
constexpr std::uint32_t kFreeSystemsLine = 392;
constexpr std::uint32_t kFreeSetLine = 396;

// The game ends with these when an allocation fails.
constexpr std::uint32_t kNoSetExitCode = 0;
constexpr AssertionFailure kNoPlayerSet{0x4F8260, 0x4F8235, 0x4F8277, 0x4F8264, 242, 0x4F829B};
constexpr AssertionFailure kNoPlayerSystems{0x4F82FE, 0x4F82DF, 0x4F8315, 0x4F8302, 250, 0x4F8339};
constexpr AssertionFailure kNoOtherSet{0x4F839E, 0x4F8380, 0x4F83B5, 0x4F83A2, 262, 0x4F83D9};
constexpr AssertionFailure kNoOtherSystems{0x4F8432, 0x4F8413, 0x4F8449, 0x4F8436, 265, 0x4F846D};

// The systems the regulators work on: generator 1, generator 2, the store.
constexpr std::uint32_t kPlayerRegulatorSystems[ShipSystemSet::kRegulators] = {33, 34, 32};
constexpr std::uint32_t kOtherRegulatorSystems[ShipSystemSet::kRegulators] = {17, 18, 19};

// Start values of the regulators.
constexpr std::int32_t kGeneratorLimit = 65535;
constexpr std::int32_t kGeneratorOutputs[SystemRegulatorBlock::kGenerators] = {20, 75};
constexpr std::int32_t kRegulatorPeriod = 291;  // one second of clock
constexpr std::int32_t kFullPercentage = 100;
constexpr std::int32_t kStoreStart = 2400;
constexpr std::int32_t kStoreSettings[SystemRegulatorBlock::kStoreSettings] = {275, 0, 2};

// The byte that ends the space screens' view pass for a full redraw.
constexpr std::uint8_t kRedrawRequested = 1;
constexpr std::int32_t kFirstSystemProfile = 0;

std::uint32_t system_bytes(std::int32_t count) {
  return ShipSystem::kBytes * static_cast<std::uint32_t>(count);
}

// `bytes` zeroed bytes, or the game's end in `failure`.
std::uint32_t allocate_set_block(std::uint32_t bytes, std::uint32_t line,
                              const AssertionFailure& failure) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(bytes, kNoAllocationKind, kNoSourceFile, line);
  if (block == 0) fail_assertion(GameFn::ship_systems_startup, kNoSetExitCode, failure);
  return block;
}

// A set for a ship, and whether it was made for it.
struct GivenSet {
  std::uint32_t address;
  bool made;
};

// The player's set: the one that exists, or a new one with the template's
// systems.
GivenSet players_set() {
  std::uint32_t address = kPlayerShipSystemsPointer.get();
  const bool made = address == 0;
  if (made) address = allocate_set_block(ShipSystemSet::kBytes, kPlayerSetLine, kNoPlayerSet);
  const ShipSystemSet set(address);
  set.kind().set(kPlayerShipKind);
  set.count().set(ShipSystemSet::kPlayerSystems);
  if (made) {
    const std::uint32_t bytes = system_bytes(ShipSystemSet::kPlayerSystems);
    const std::uint32_t systems = allocate_set_block(bytes, kPlayerSystemsLine, kNoPlayerSystems);
    game_call<GameFn::memcpy>(systems, kPlayerTemplate, bytes);
    set.systems().set(systems);
  }
  game_call<GameFn::strcpy>(set.name(), kPlayerSetName);
  return {address, made};
}

// A new set for a ship of `kind` with the template's systems.
GivenSet other_set(std::int32_t kind) {
  const ShipSystemSet set(allocate_set_block(ShipSystemSet::kBytes, kOtherSetLine, kNoOtherSet));
  const std::uint32_t bytes = system_bytes(ShipSystemSet::kOtherSystems);
  const std::uint32_t systems = allocate_set_block(bytes, kOtherSystemsLine, kNoOtherSystems);
  set.kind().set(kind);
  set.count().set(ShipSystemSet::kOtherSystems);
  set.systems().set(systems);
  game_call<GameFn::memcpy>(systems, kOtherTemplate, bytes);
  return {set.address(), true};
}

}  // namespace

std::uint32_t ship_systems_startup(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const bool for_player = ship_address == 0 || ship.kind().get() == kPlayerShipKind;
  const auto [address, made] =
      for_player ? players_set() : other_set(static_cast<std::int8_t>(ship.kind().get()));

  const ShipSystemSet set(address);
  if (made) {
    game_call<GameFn::ship_init_regulators>(address, set.regulators().address());
    set.gauge_time().set(0);
    for (std::uint32_t i = 0; i < ShipSystemSet::kStateWords; ++i) set.state_word(i).set(0);
  }
  if (ship_address != 0) ship.systems().set(address);
  set.owner().set(ship_address);
  game_call<GameFn::ship_init_auto_targets>(address);
  return address;
}

void ship_systems_shutdown(std::uint32_t set_address) {
  if (set_address == 0) return;
  const ShipSystemSet set(set_address);
  if (const std::uint32_t systems = set.systems().get(); systems != 0) {
    game_call<GameFn::mem_free>(systems, kNoSourceFile, kFreeSystemsLine);
    set.systems().set(0);
  }
  game_call<GameFn::mem_free>(set_address, kNoSourceFile, kFreeSetLine);
}

void ship_reset_player_systems() {
  // Without the player's set, which game start-up makes, there is nothing
  // to put back.
  if (const std::uint32_t players = kPlayerShipSystemsPointer.get(); players != 0) {
    const ShipSystemSet set(players);
    game_call<GameFn::memcpy>(set.systems().get(), kPlayerTemplate,
                              system_bytes(set.count().get()));
    game_call<GameFn::ship_reset_system_state>(players);
    game_call<GameFn::ship_init_regulators>(players, set.regulators().address());
  }
  game_call<GameFn::debug_printf>(kResetDebugFormat);
  game_call<GameFn::ship_select_system_profile>(kFirstSystemProfile);
  SpaceFrameState::redraw_request.set(kRedrawRequested);
}

void ship_init_regulators(std::uint32_t set_address, std::uint32_t block_address) {
  const ShipSystemSet set = set_or_players(set_address);
  // Without a set there are no systems to link.
  if (set.address() == 0) return;
  for_each_system(set, [](const ShipSystem& system) {
    system.standby_drain_time().set(0);
    system.standby_drain().set(0);
  });

  // The player's set links its own systems also while it is being made,
  // before its pointer is kept: it is the only set of the player's kind.
  const bool players = is_players_set(set) || set.kind().get() == kPlayerShipKind;
  const auto& linked = players ? kPlayerRegulatorSystems : kOtherRegulatorSystems;
  const SystemRegulatorBlock block(block_address);
  const auto now = static_cast<std::int32_t>(game_clock());
  for (std::uint32_t g = 0; g < SystemRegulatorBlock::kGenerators; ++g) {
    block.generator_limit(g).set(kGeneratorLimit);
    block.generator_output(g).set(kGeneratorOutputs[g]);
    block.generator_period(g).set(kRegulatorPeriod);
    block.generator_interval_time(g).set(now);
    block.generator_change_time(g).set(now);
    block.generator_percentage(g).set(kFullPercentage);
    block.generator_system(g).set(set.system(linked[g]).address());
  }
  block.store().set(kStoreStart);
  block.store_period().set(kRegulatorPeriod);
  block.store_time().set(now);
  block.store_system().set(set.system(linked[SystemRegulatorBlock::kGenerators]).address());
  for (std::uint32_t i = 0; i < SystemRegulatorBlock::kStoreSettings; ++i)
    block.store_setting(i).set(kStoreSettings[i]);
  block.demand_sum().set(0);
  block.load_sum().set(0);
}

std::uint32_t ship_reset_system_state(std::uint32_t set_address) {
  const ShipSystemSet set = set_or_players(set_address);
  if (set.address() == 0) return 0;
  for_each_system(set, [](const ShipSystem& system) {
    system.next_change_time().set(0);
    system.next_restoration_time().set(0);
  });
  for (std::uint32_t j = 0; j < kShipSystemGauges; ++j) ship_system_gauge(j).work_word().set(0);
  set.gauge_time().set(0);
  const SystemRegulatorBlock regulators = set.regulators();
  for (std::uint32_t g = 0; g < SystemRegulatorBlock::kGenerators; ++g) {
    regulators.generator_interval_time(g).set(0);
    regulators.generator_change_time(g).set(0);
  }
  regulators.store_time().set(0);
  return set.address();
}
