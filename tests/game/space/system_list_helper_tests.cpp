// The routines over lists of systems and over a set's system array: the
// weighted pick with a scripted draw, the systems of a hit code, freeing the
// array, clearing levels and the output of the category-1 systems.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/support/space_test.h"

namespace {

using Words = std::vector<std::uint32_t>;

// The tests compare this format by its guest address alone, so the text behind it is never written
// here. A trace of it counts as a print that carries the format and no further argument.
constexpr std::uint32_t kDrawTooHighFormat = 0x4F86F6;
// The text has two conversions, and the prints expected from it carry two words after the format:
// a system's address and its value.
constexpr std::uint32_t kOutputFormat = 0x4F86FC;

class SystemListHelpers : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    poke_text(kOutputFormat, "%p %d\n");
  }

  // A list of player's systems `ids`, in that order.
  static std::uint32_t list_of(const Words& ids) {
    std::uint32_t head = 0;
    // The head returned by one append goes into the next, starting from 0 for the empty list. The
    // ids {1, 2, 3, 4} therefore stand in the list in that order.
    for (const std::uint32_t id : ids)
      head = game_call<GameFn::list_append>(head, player_systems().system(id).address());
    return head;
  }
  // A system counts as closed for the pick when its level is not 0, so the flag is written as
  // level 1 or 0. The level is rewritten on each call, which lets a test reopen a system it closed
  // before.
  static void weigh(std::uint32_t id, std::int32_t weight, bool closed = false) {
    player_systems().system(id).weight().set(weight);
    player_systems().system(id).level().set(closed ? 1 : 0);
  }
  static std::uint32_t address_of(std::uint32_t id) {
    return player_systems().system(id).address();
  }

  // The pick of `list` with one scripted draw; the limit it drew from goes
  // to `limit`.
  std::uint32_t pick(std::uint32_t list, std::uint32_t draw, std::uint32_t& limit) {
    // Calls and prints of an earlier pick are dropped first, so that the draw count below and
    // traced() speak of this pick alone.
    clear_neighbour_calls();
    g_service_fakes = {};
    script_random_draws({draw});
    const std::uint32_t picked = game_call<GameFn::system_list_pick_weighted>(list);
    const std::vector<NeighbourCall> draws = calls_of(GameFn::random_range);
    // One draw is expected even when nothing can be picked, as with an empty list or closed
    // systems; its limit is then 0. The fallback below keeps a missing draw from reading past the
    // end of the vector.
    EXPECT_EQ(draws.size(), 1u);
    limit = draws.empty() ? 0 : draws[0].arguments[0];
    return picked;
  }
  // The comparison is with the whole print record: one print that holds just the format. An
  // additional print or argument makes this false too.
  static bool traced() {
    return g_service_fakes.prints == std::vector<Words>{{kDrawTooHighFormat}};
  }
};

TEST_F(SystemListHelpers, OneOpenSystemIsPickedOnlyForADrawStrictlyInsideItsWeight) {
  struct Case {
    std::int32_t weight;
    std::uint32_t draw;
    bool picked, traced;
  };
  // For weight 4 the draws 1 to 3 pick the system. A draw of 0 or of exactly 4 picks nothing and
  // prints nothing, while 5 and 6 lie above the weight and are traced. Weight 1 leaves no whole
  // number strictly between 0 and 1, so neither draw picks.
  const Case cases[] = {
      {4, 0, false, false}, {4, 1, true, false}, {4, 3, true, false},  {4, 4, false, false},
      {4, 5, false, true},  {4, 6, false, true}, {1, 0, false, false}, {1, 1, false, false},
  };
  const std::uint32_t list = list_of({5});
  for (const Case& c : cases) {
    weigh(5, c.weight);
    std::uint32_t limit = 0;
    EXPECT_EQ(pick(list, c.draw, limit), c.picked ? address_of(5) : 0u)
        << "weight " << c.weight << " draw " << c.draw;
    // The draw goes up to one and a half times the weight, with the half rounded down: 4 gives 4 +
    // 2 = 6, and 1 gives 1 + 0 = 1. The excess is what leaves a chance of no pick.
    EXPECT_EQ(limit, static_cast<std::uint32_t>(c.weight + c.weight / 2));
    EXPECT_EQ(traced(), c.traced) << "weight " << c.weight << " draw " << c.draw;
  }
}

TEST_F(SystemListHelpers, ClosedSystemsAreSkippedButCountInTheWholeWeight) {
  std::uint32_t limit = 0;
  // All closed: nothing open to draw from, nothing picked, nothing traced.
  weigh(1, 6, true);
  weigh(2, 2, true);
  EXPECT_EQ(pick(list_of({1, 2}), 0, limit), 0u);
  EXPECT_EQ(limit, 0u);
  EXPECT_FALSE(traced());

  // Open weights 3 and 4 behind a closed 6: the open range is 0 to 10 and
  // the whole weight 13.
  weigh(3, 3);
  weigh(4, 4);
  const std::uint32_t list = list_of({1, 3, 4});
  struct Case {
    std::uint32_t draw;
    std::uint32_t picked;
  };
  // System 3 owns the draws strictly between 0 and 3, system 4 those strictly between 3 and 7. The
  // borders 0, 3 and 7 pick nothing, and neither does 10, which is past both.
  for (const Case& c : {Case{0, 0}, Case{2, address_of(3)}, Case{3, 0}, Case{4, address_of(4)},
                        Case{6, address_of(4)}, Case{7, 0}, Case{10, 0}}) {
    EXPECT_EQ(pick(list, c.draw, limit), c.picked) << "draw " << c.draw;
    EXPECT_EQ(limit, 10u);
    // The trace compares the draw with the whole weight of 13, the closed 6 included. A draw of 10
    // is above the open weight of 7 and picks nothing, yet it stays below 13 and prints nothing.
    EXPECT_FALSE(traced());
  }

  EXPECT_EQ(pick(0, 0, limit), 0u);
  EXPECT_EQ(limit, 0u);
}

TEST_F(SystemListHelpers, TheSystemsOfACodeAreCollectedInReverse) {
  for (const auto& [id, code] : {std::pair{1u, 5}, {2u, 6}, {3u, 5}, {4u, 5}})
    player_systems().system(id).hit_code().set(code);
  const std::uint32_t list = list_of({1, 2, 3, 4});
  // Matches are put in front of the result as the walk meets them, so systems 1, 3 and 4 come out
  // as 4, 3, 1.
  EXPECT_EQ(list_data(game_call<GameFn::system_list_collect_kind>(list, 5)),
            (Words{address_of(4), address_of(3), address_of(1)}));
  // A code that no system has gives 0, the empty list.
  EXPECT_EQ(game_call<GameFn::system_list_collect_kind>(list, 7), 0u);
  // The collected list has nodes of its own: the source still holds its four systems in their
  // first order.
  EXPECT_EQ(list_data(list), (Words{address_of(1), address_of(2), address_of(3), address_of(4)}));
}

TEST_F(SystemListHelpers, FreeingTheArrayLeavesTheSetWithoutSystems) {
  const ShipSystemSet set = player_systems();
  // The array's address must be read before the call, which sets the field to 0.
  const std::uint32_t systems = set.systems().get();
  // An argument of 0 stands for the player's set, and the address of the set really used comes
  // back.
  EXPECT_EQ(game_call<GameFn::ship_systems_free_array>(0u), set.address());
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{systems, 0, 0}}));
  EXPECT_EQ(set.systems().get(), 0u);
  EXPECT_EQ(set.count().get(), 0);
  // With the array already gone the call still returns the set but frees nothing, so the count of
  // frees stays at 1.
  EXPECT_EQ(game_call<GameFn::ship_systems_free_array>(set.address()), set.address());
  EXPECT_EQ(g_shell_fakes.frees.size(), 1u);
}

TEST_F(SystemListHelpers, ClearingLevelsCoversTheCountOrEverySystemButTheFirst) {
  const ShipSystemSet set = player_systems();
  const auto level_all = [&] {
    // Level 3 is not 0, so a system shows up in cleared() only if the routine under test wrote to
    // it.
    for (std::uint32_t id = 0; id < 35; ++id) set.system(id).level().set(3);
  };
  const auto cleared = [&] {
    Words ids;
    for (std::uint32_t id = 0; id < 35; ++id)
      if (set.system(id).level().get() == 0) ids.push_back(id);
    return ids;
  };
  level_all();
  // The array routine takes a first system and a count: 3 systems from system 2 on are 2, 3 and 4.
  game_call<GameFn::system_array_clear_flags>(set.system(2).address(), 3u);
  EXPECT_EQ(cleared(), (Words{2, 3, 4}));
  level_all();
  // A count of 0 clears nothing, so the levels are still all 3 for the call on the whole set
  // below.
  game_call<GameFn::system_array_clear_flags>(set.systems().get(), 0u);
  EXPECT_EQ(cleared(), Words{});
  game_call<GameFn::ship_systems_clear_flags>(0u);
  // The set routine starts at system 1: 34 of the 35 levels become 0 and system 0 keeps its 3.
  EXPECT_EQ(cleared().size(), 34u);
  EXPECT_EQ(set.system(0).level().get(), 3);
}

TEST_F(SystemListHelpers, TheFirstTwoCategoryOneSystemsGiveOutputCappedByTheirValues) {
  // The fake result grows with the second argument, so the total shows which amounts were handed
  // over: 5 gives 21 and 7 gives 29.
  fake_neighbour(GameFn::space_volume_by_distance,
                 [](const NeighbourCall& call) { return 4 * call.arguments[1] + 1; });
  const ShipSystemSet set = player_systems();
  const auto output_system = [&](std::uint32_t id, std::int32_t rate, std::int32_t value) {
    set.system(id).category().set(1);
    set.system(id).rate().set(rate);
    set.system(id).value().set(value);
  };
  output_system(2, 10, 5);    // 10 x 2.5 = 25, capped at 5
  output_system(6, 3, 100);   // 7.5
  output_system(9, 50, 100);  // never asked
  // System 4 lies between the two expected systems and has a rate and a value of its own. A walk
  // that ignored the category would ask for it before system 6.
  set.system(4).category().set(2);
  set.system(4).rate().set(50);
  set.system(4).value().set(50);

  // The pass without consumption has to come first, since it leaves the values 5 and 100 for the
  // second one. Only the low byte of the last argument is the flag: 0x100 must act as false and
  // 0x101 as true.
  for (const bool consume : {false, true}) {
    clear_neighbour_calls();
    g_service_fakes = {};
    // (21 + 29) / 4
    EXPECT_EQ(game_call<GameFn::ship_category1_output>(set.address(), 2.5f, 700,
                                                       consume ? 0x101u : 0x100u),
              12u);
    const std::vector<NeighbourCall> calls = calls_of(GameFn::space_volume_by_distance);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ((Words{calls[0].arguments[0], calls[0].arguments[1]}), (Words{700, 5}));
    EXPECT_EQ((Words{calls[1].arguments[0], calls[1].arguments[1]}), (Words{700, 7}));
    const std::int32_t left2 = consume ? 0 : 5;
    // The full 7.5 is taken off, not the 7 passed to the volume function: 92.5 becomes 92, where
    // 100 - 7 would leave 93.
    const std::int32_t left6 = consume ? 92 : 100;  // 100 - 7.5, truncated
    EXPECT_EQ(set.system(2).value().get(), left2);
    EXPECT_EQ(set.system(6).value().get(), left6);
    EXPECT_EQ(set.system(9).value().get(), 100);
    // The printed value is the one left after consumption, so it differs between the two passes.
    EXPECT_EQ(
        g_service_fakes.prints,
        (std::vector<Words>{{kOutputFormat, address_of(2), static_cast<std::uint32_t>(left2)},
                            {kOutputFormat, address_of(6), static_cast<std::uint32_t>(left6)}}));
  }
  clear_neighbour_calls();
  // Here 0 does not stand for the player's set. System 6 still holds 92 at this point, so a
  // fallback to the player would ask for a volume and the last check would fail.
  EXPECT_EQ(game_call<GameFn::ship_category1_output>(0u, 2.5f, 700, 1u), 0u);
  EXPECT_TRUE(calls_of(GameFn::space_volume_by_distance).empty());
}

}  // namespace
