/*
 * Follows a ship's system set through start-up, which allocates or reuses it, fills it from a
 * template and links its regulators, then through the resets of its timed state and its shutdown.
 * The player's set has 35 systems instead of 20 and is kept behind a global pointer, which
 * start-up reads but leaves for its caller to fill. The fixture plants known templates, fixes the
 * game clock and fakes the profile selection. The tests compare guest memory with those plants and
 * inspect the recorded allocations, frees, prints and calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

// Guest addresses that the game code refers to by itself. SetUp writes the two templates and the
// name there, so their contents are known; the reset format is only compared as an address.
constexpr std::uint32_t kPlayerTemplate = 0x562A28;
constexpr std::uint32_t kOtherTemplate = 0x563F7C;
constexpr std::uint32_t kPlayerName = 0x4F8358;
constexpr std::uint32_t kResetFormat = 0x4F81F3;
// The clock reading at SetUp. New regulators take it as their starting times, so regulators
// renewed after the clock has moved would show another number.
constexpr std::uint32_t kNow = 0x12345;

class ShipSystemSets : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    plant_template(kPlayerTemplate, ShipSystemSet::kPlayerSystems, 0x10);
    plant_template(kOtherTemplate, ShipSystemSet::kOtherSystems, 0x80);
    poke_text(kPlayerName, "Velmora");
    set_game_clock(kNow);
    fake_neighbour(GameFn::ship_select_system_profile);
  }

  // Systems whose every byte differs from its neighbours', so that a copy
  // shows where each byte came from.
  static void plant_template(std::uint32_t address, std::int32_t count, std::uint8_t seed) {
    // Byte i is seed + 7i modulo 256, so the player's template starts 0x10, 0x17, 0x1E. As 7 is
    // odd, the pattern repeats only after 256 bytes, and a record copied from the wrong index or
    // shifted by a few bytes does not match.
    for (std::uint32_t i = 0; i < ShipSystem::kBytes * static_cast<std::uint32_t>(count); ++i)
      wr8(address + i, static_cast<std::uint8_t>(seed + i * 7));
  }

  // The systems of `set` are the template's, but for the automatic target
  // and its bound, which hold each system's value, and the standby drain,
  // which is cleared.
  static void expect_template_systems(const ShipSystemSet& set, std::uint32_t template_address) {
    const auto count = static_cast<std::uint32_t>(set.count().get());
    for (std::uint32_t id = 0; id < count; ++id) {
      const ShipSystem system = set.system(id);
      const ShipSystem planted(template_address + ShipSystem::kBytes * id);
      for (std::uint32_t offset = 0; offset < ShipSystem::kBytes; offset += 4) {
        // Start-up gives these four words values of its own, so they cannot be compared with the
        // template; the getters after the loop check them.
        if (offset == 72 || offset == 76 || offset == 144 || offset == 152) continue;
        ASSERT_EQ(rd32(system.address() + offset), rd32(planted.address() + offset))
            << "system " << id << " +" << offset;
      }
      EXPECT_EQ(system.standby_drain_time().get(), 0) << id;
      EXPECT_EQ(system.standby_drain().get(), 0) << id;
      EXPECT_EQ(system.condition().get(), planted.value().get()) << id;
      EXPECT_EQ(system.effective().get(), planted.value().get()) << id;
    }
  }

  // The regulators as a new set has them, linked to the three systems.
  static void expect_new_regulators(const ShipSystemSet& set, std::uint32_t first,
                                    std::uint32_t second, std::uint32_t store) {
    const SystemRegulatorBlock block = set.regulators();
    // The 21 words in memory order: seven for each generator, at +0 and +28, then seven for the
    // store from +56. The links are guest addresses of systems in this same set, so a block copied
    // into another set would still point back here.
    const std::vector<std::int32_t> expected = {
        65535,
        20,
        291,
        kNow,
        kNow,
        100,
        static_cast<std::int32_t>(set.system(first).address()),
        65535,
        75,
        291,
        kNow,
        kNow,
        100,
        static_cast<std::int32_t>(set.system(second).address()),
        2400,
        291,
        kNow,
        static_cast<std::int32_t>(set.system(store).address()),
        275,
        0,
        2};
    for (std::uint32_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(static_cast<std::int32_t>(rd32(block.address() + 4 * i)), expected[i])
          << "regulator block +" << 4 * i;
    EXPECT_EQ(block.demand_sum().get(), 0);
    EXPECT_EQ(block.load_sum().get(), 0);
  }

  static std::string name_of(const ShipSystemSet& set) { return peek_text(set.name()); }
};

TEST_F(ShipSystemSets, TheFirstStartUpMakesThePlayersSetFromItsTemplate) {
  kPlayerShipSystemsPointer.set(0);
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    g_shell_fakes.allocs.clear();
    const ShipSystemSet set(call_by<GameFn::ship_systems_startup>(route, 0u));
    ASSERT_NE(set.address(), 0u);
    // The set is allocated first and its systems second, 35 records of 156 bytes making 5460.
    EXPECT_EQ(g_shell_fakes.allocs, (std::vector<AllocCall>{{248, 0, 0, 239}, {5460, 0, 0, 249}}));
    EXPECT_EQ(set.kind().get(), 2);
    EXPECT_EQ(set.count().get(), 35);
    EXPECT_EQ(set.owner().get(), 0u);
    EXPECT_EQ(name_of(set), "Velmora");
    expect_template_systems(set, kPlayerTemplate);
    expect_new_regulators(set, 33, 34, 32);
    EXPECT_EQ(set.gauge_time().get(), 0);
    for (std::uint32_t i = 0; i < ShipSystemSet::kStateWords; ++i)
      EXPECT_EQ(set.state_word(i).get(), 0) << i;
    // Since start-up does not store the new set, the pointer is still zero for the next route,
    // which therefore allocates afresh.
    EXPECT_EQ(kPlayerShipSystemsPointer.get(), 0u) << "the caller keeps the set";
  }
}

TEST_F(ShipSystemSets, ALaterStartUpKeepsThePlayersSetAndOnlyRenewsItsHead) {
  kPlayerShipSystemsPointer.set(0);
  const ShipSystemSet set(game_call<GameFn::ship_systems_startup>(0u));
  kPlayerShipSystemsPointer.set(set.address());
  const std::uint32_t systems = set.systems().get();
  set.system(4).value().set(777);
  set.system(4).maximum().set(-3);
  set.regulators().generator_output(0).set(5);
  set.state_word(9).set(44);
  set.gauge_time().set(99);
  set.count().set(3);
  set.kind().set(7);
  poke_text(set.name(), "renamed");
  g_shell_fakes.allocs.clear();
  // The clock moves on so that regulators set up again would show it; a store time still at kNow
  // proves they were left alone.
  set_game_clock(kNow + 500);

  EXPECT_EQ(game_call<GameFn::ship_systems_startup>(0u), set.address());
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
  EXPECT_EQ(set.systems().get(), systems);
  EXPECT_EQ(set.count().get(), 35);
  EXPECT_EQ(set.kind().get(), 2);
  EXPECT_EQ(name_of(set), "Velmora");
  EXPECT_EQ(set.system(4).value().get(), 777);
  EXPECT_EQ(set.system(4).maximum().get(), -3);
  // The value is kept, yet condition and effective are derived from it again: both held the
  // template's value after the first start-up and must now be 777.
  EXPECT_EQ(set.system(4).condition().get(), 777);
  EXPECT_EQ(set.system(4).effective().get(), 777);
  EXPECT_EQ(set.regulators().generator_output(0).get(), 5);
  EXPECT_EQ(set.regulators().store_time().get(), static_cast<std::int32_t>(kNow));
  EXPECT_EQ(set.state_word(9).get(), 44);
  EXPECT_EQ(set.gauge_time().get(), 99);
}

TEST_F(ShipSystemSets, BeforeThePlayersSetIsKeptASecondStartUpMakesASecondSet) {
  kPlayerShipSystemsPointer.set(0);
  const std::uint32_t first = game_call<GameFn::ship_systems_startup>(0u);
  const std::uint32_t second = game_call<GameFn::ship_systems_startup>(0u);
  EXPECT_NE(first, second);
  // Each start-up makes two allocations. While the pointer is zero the second call cannot find the
  // first set, so a caller must keep the returned address before calling again.
  EXPECT_EQ(g_shell_fakes.allocs.size(), 4u);
}

TEST_F(ShipSystemSets, ThePlayersShipIsGivenThePlayersSetWithoutAnAllocation) {
  const ShipRecord ship(allocate(ShipRecord::kBytes));
  ship.kind().set(kPlayerShipKind);
  const ShipSystemSet players = player_systems();
  // Changed after the set was made, this value shows that start-up also syncs the condition of a
  // reused set, which must follow to 12.
  players.system(0).value().set(12);

  EXPECT_EQ(game_call<GameFn::ship_systems_startup>(ship.address()), players.address());
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
  EXPECT_EQ(players.owner().get(), ship.address());
  EXPECT_EQ(ship.systems().get(), players.address());
  EXPECT_EQ(players.system(0).condition().get(), 12);
}

TEST_F(ShipSystemSets, AnyOtherShipGetsANewSetOfTwentySystemsOfItsKind) {
  struct KindCase {
    std::uint8_t kind;
    std::int32_t set_kind;
  };
  // The ship's kind byte is sign-extended into the set's 32-bit kind: 0x85 is 133 unsigned, but
  // -123 as a signed byte.
  for (const KindCase c : {KindCase{5, 5}, KindCase{0, 0}, KindCase{0x85, -123}}) {
    SCOPED_TRACE(int{c.kind});
    const ShipRecord ship(allocate(ShipRecord::kBytes));
    ship.kind().set(c.kind);
    g_shell_fakes.allocs.clear();

    const ShipSystemSet set(game_call<GameFn::ship_systems_startup>(ship.address()));
    EXPECT_NE(set.address(), player_systems().address());
    EXPECT_EQ(g_shell_fakes.allocs, (std::vector<AllocCall>{{248, 0, 0, 261}, {3120, 0, 0, 264}}));
    EXPECT_EQ(set.kind().get(), c.set_kind);
    EXPECT_EQ(set.count().get(), 20);
    EXPECT_EQ(name_of(set), "");
    EXPECT_EQ(set.owner().get(), ship.address());
    EXPECT_EQ(ship.systems().get(), set.address());
    expect_template_systems(set, kOtherTemplate);
    expect_new_regulators(set, 17, 18, 19);
  }
}

TEST_F(ShipSystemSets, EachFailedAllocationEndsTheGameWithItsOwnMessage) {
  struct FailureCase {
    const char* name;
    std::uint8_t ship_kind;  // 2: the player's set
    std::uint32_t size;
    AssertionFailure failure;
  };
  const FailureCase cases[] = {
      {"player's set", 2, 248, {0x4F8260, 0x4F8235, 0x4F8277, 0x4F8264, 242, 0x4F829B}},
      {"player's systems", 2, 5460, {0x4F82FE, 0x4F82DF, 0x4F8315, 0x4F8302, 250, 0x4F8339}},
      {"other set", 5, 248, {0x4F839E, 0x4F8380, 0x4F83B5, 0x4F83A2, 262, 0x4F83D9}},
      {"other systems", 5, 3120, {0x4F8432, 0x4F8413, 0x4F8449, 0x4F8436, 265, 0x4F846D}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The player's cases need a zero pointer: with a set already kept, the player's ship would be
    // given that one and nothing would be allocated.
    kPlayerShipSystemsPointer.set(0);
    const ShipRecord ship(allocate(ShipRecord::kBytes));
    ship.kind().set(c.ship_kind);
    arm_assertion(c.failure);
    g_service_fakes = {};
    const std::uint32_t size = c.size;
    // Only a request of exactly this size fails. For 5460 or 3120 the 248-byte set is still
    // allocated first, and the failure comes at its systems.
    g_shell_fakes.alloc_fails_for = [size](std::uint32_t bytes) { return bytes == size; };
    expect_game_end([&] { game_call<GameFn::ship_systems_startup>(ship.address()); });
    g_shell_fakes.alloc_fails_for = nullptr;
    expect_assertion(c.failure);
    // The ship must not be linked to a set until both allocations have succeeded.
    EXPECT_EQ(ship.systems().get(), 0u);
  }
}

TEST_F(ShipSystemSets, ShutdownFreesTheSystemsAndTheSetButNotNothing) {
  game_call<GameFn::ship_systems_shutdown>(0u);
  EXPECT_TRUE(g_shell_fakes.frees.empty());

  const ShipSystemSet set(allocate(ShipSystemSet::kBytes));
  const std::uint32_t systems = allocate(ShipSystem::kBytes);
  set.systems().set(systems);
  game_call<GameFn::ship_systems_shutdown>(set.address());
  // The systems go before the set, because the set holds their address, and that field ends up
  // zero.
  EXPECT_EQ(g_shell_fakes.frees,
            (std::vector<FreeCall>{{systems, 0, 392}, {set.address(), 0, 396}}));
  EXPECT_EQ(set.systems().get(), 0u);

  // The same set is shut down again with its systems pointer now zero, so one free is expected: a
  // zero pointer is skipped, not passed on to be freed.
  g_shell_fakes.frees.clear();
  game_call_address(guest_address_of(GameFn::ship_systems_shutdown), set.address());
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{set.address(), 0, 396}}));
  EXPECT_EQ(kPlayerShipSystemsPointer.get(), player_systems().address());
}

class SystemStateReset : public ShipSystemSets {
 protected:
  // Every gauge's work word, every system's timed words and the set's timed
  // words set to `word`.
  static void dirty(const ShipSystemSet& set, std::int32_t word) {
    for (std::uint32_t j = 0; j < kShipSystemGauges; ++j)
      ship_system_gauge(j).work_word().set(word);
    for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(set.count().get()); ++id) {
      set.system(id).next_change_time().set(word);
      set.system(id).next_restoration_time().set(word);
      set.system(id).level().set(word);
    }
    for (std::uint32_t offset = 84; offset < 192; offset += 4) wr32(set.address() + offset, word);
  }
};

TEST_F(SystemStateReset, ClearsTheTimesOfAnySetAndThePlayersGaugeWords) {
  const ShipSystemSet other(add_ship({.kind = 5}).systems().get());
  dirty(other, 7);
  for (const CallRoute route : kCallRoutes) {
    EXPECT_EQ(call_by<GameFn::ship_reset_system_state>(route, other.address()), other.address());
    // The set belongs to another ship, yet these gauge words, which are not stored in it, are
    // cleared as well.
    for (std::uint32_t j = 0; j < kShipSystemGauges; ++j)
      EXPECT_EQ(ship_system_gauge(j).work_word().get(), 0) << j;
    for (std::uint32_t id = 0; id < 20; ++id) {
      EXPECT_EQ(other.system(id).next_change_time().get(), 0);
      EXPECT_EQ(other.system(id).next_restoration_time().get(), 0);
      // The level was marked too, but the reset clears only the two times of a system and leaves
      // this word alone.
      EXPECT_EQ(other.system(id).level().get(), 7);
    }
    for (std::uint32_t offset = 84; offset < 192; offset += 4) {
      // Six of the 27 marked words go to zero. The other 21 must keep their 7, among them close
      // neighbours such as +88 and +136.
      const bool cleared = offset == 84 || offset == 100 || offset == 104 || offset == 128 ||
                           offset == 132 || offset == 152;
      EXPECT_EQ(rd32(other.address() + offset), cleared ? 0u : 7u) << "+" << offset;
    }
    // Everything is marked again, or the next route would find the words already zero and pass
    // without clearing them.
    dirty(other, 7);
  }
}

TEST_F(SystemStateReset, ZeroStandsForThePlayersSetAndWithoutOneNothingIsWritten) {
  dirty(player_systems(), 3);
  // The return value is the set really used, so zero in gives the player's address out, or zero
  // when there is no such set.
  EXPECT_EQ(game_call<GameFn::ship_reset_system_state>(0u), player_systems().address());
  EXPECT_EQ(player_systems().gauge_time().get(), 0);
  EXPECT_EQ(player_systems().system(34).next_change_time().get(), 0);

  dirty(player_systems(), 3);
  kPlayerShipSystemsPointer.set(0);
  EXPECT_EQ(game_call<GameFn::ship_reset_system_state>(0u), 0u);
  EXPECT_EQ(ship_system_gauge(0).work_word().get(), 3);
  EXPECT_EQ(ship_system_gauge(69).work_word().get(), 3);
}

TEST_F(SystemStateReset, ThePlayersSystemsGoBackToTheTemplateAndProfileZero) {
  const ShipSystemSet set = player_systems();
  dirty(set, 9);
  for (std::uint32_t id = 0; id < 35; ++id) {
    set.system(id).standby_drain().set(9);
    set.system(id).gauge_a().set(0x1000);
  }
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    g_service_fakes = {};
    clear_neighbour_calls();
    SpaceFrameState::redraw_request.set(0);
    call_by<GameFn::ship_reset_player_systems>(route);

    for (std::uint32_t id = 0; id < 35; ++id) {
      const ShipSystem system = set.system(id);
      const ShipSystem planted(kPlayerTemplate + ShipSystem::kBytes * id);
      EXPECT_EQ(system.value().get(), planted.value().get());
      EXPECT_EQ(system.gauge_a().get(), planted.gauge_a().get()) << "not re-tied to gauges";
      // The reset leaves the template's own condition word in place, whereas start-up overwrites
      // it with the system's value.
      EXPECT_EQ(system.condition().get(), planted.condition().get()) << "not re-synced";
      // Four planted bytes in steps of 7 are never all zero, so the zeros in these two fields come
      // from clearing them, not from the template.
      EXPECT_EQ(system.next_change_time().get(), 0);
      EXPECT_EQ(system.standby_drain().get(), 0);
    }
    EXPECT_EQ(ship_system_gauge(5).work_word().get(), 0);
    expect_new_regulators(set, 33, 34, 32);
    EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{kResetFormat}}));
    EXPECT_EQ(calls_of(GameFn::ship_select_system_profile).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::ship_select_system_profile)[0].arguments[0], 0u);
    EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  }
}

TEST_F(SystemStateReset, WithoutAPlayersSetOnlyTheProfileAndTheRedrawRemain) {
  kPlayerShipSystemsPointer.set(0);
  ship_system_gauge(3).work_word().set(4);
  game_call<GameFn::ship_reset_player_systems>();
  // The gauge word stays at 4 because clearing depends on having a set, while the profile
  // selection and the redraw request do not.
  EXPECT_EQ(ship_system_gauge(3).work_word().get(), 4);
  EXPECT_EQ(calls_of(GameFn::ship_select_system_profile).size(), 1u);
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
}

TEST_F(SystemStateReset, RegulatorsOfSetZeroAreThePlayersAndOtherSetsLinkTheirOwnSystems) {
  const ShipSystemSet other(add_ship({.kind = 5}).systems().get());
  // A block outside both sets shows that the routine writes to the address it is given and uses
  // the set to find the systems to link.
  const std::uint32_t block = allocate(SystemRegulatorBlock::kBytes);
  game_call<GameFn::ship_init_regulators>(other.address(), block);
  EXPECT_EQ(SystemRegulatorBlock(block).generator_system(0).get(), other.system(17).address());
  EXPECT_EQ(SystemRegulatorBlock(block).store_system().get(), other.system(19).address());

  game_call<GameFn::ship_init_regulators>(0u, block);
  EXPECT_EQ(SystemRegulatorBlock(block).generator_system(1).get(),
            player_systems().system(34).address());

  // Without the player's set there is nothing to link.
  kPlayerShipSystemsPointer.set(0);
  const std::uint32_t untouched = allocate(SystemRegulatorBlock::kBytes);
  game_call<GameFn::ship_init_regulators>(0u, untouched);
  EXPECT_EQ(SystemRegulatorBlock(untouched).generator_limit(0).get(), 0);
}

}  // namespace
