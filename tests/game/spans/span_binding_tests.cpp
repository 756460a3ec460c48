// Every span routine and case body of the registry is bound in the
// guest-to-host map to the span routine of its own row of the entry table.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "runtime/machine/function_table.h"
#include "game/registry/registry.h"
#include "game/spans/span_bindings.h"
#include "game/spans/span_entries.h"
#include "runtime/machine/dispatch.h"
#include "tests/game/spans/span_test.h"

namespace {

using SpanBinding = SpanTest;

TEST_F(SpanBinding, EveryRegistryEntryIsBoundToTheRoutineOfItsRowAndNoneIsLeftNotBuilt) {
  std::set<GameFn> registered;
  for (std::size_t i = 0; i < kGameFunctionCount; ++i) {
    if (std::string_view(kGameFunctions[i].name).starts_with("span_group"))
      registered.insert(static_cast<GameFn>(i));
  }
  EXPECT_EQ(registered.size(), 232u) << "200 routines and 32 case bodies";

  const auto bindings = span_bindings();
  ASSERT_EQ(bindings.size(), kSpanEntries.size());
  std::set<GameFn> bound;
  for (std::size_t row = 0; row < kSpanEntries.size(); ++row) {
    const GameFn fn = kSpanEntries[row].function;
    EXPECT_TRUE(bound.insert(fn).second) << name_of(kSpanEntries[row]) << " has two rows";
    EXPECT_EQ(bindings[row].function, fn);
    EXPECT_EQ(game_function_entry(fn), bindings[row].host) << name_of(kSpanEntries[row]);
    const GuestMapEntry* mapped = rt_find_host_function(guest_address_of(fn));
    ASSERT_NE(mapped, nullptr) << name_of(kSpanEntries[row]);
    EXPECT_EQ(mapped->function, fn) << name_of(kSpanEntries[row]);
  }
  EXPECT_EQ(bound, registered);
}

// Each routine that draws, and each loop of one colour per span, calls the
// edge advance from a place of its own; a switch routine makes no call.
TEST_F(SpanBinding, EveryEdgeAdvanceReturnAddressStandsInOneRowOnly) {
  std::multiset<std::uint32_t> returns;
  for (const SpanEntry& entry : kSpanEntries) {
    EXPECT_EQ(entry.edge_advance_return == 0, is_switch_routine(entry)) << name_of(entry);
    if (entry.edge_advance_return != 0) returns.insert(entry.edge_advance_return);
    if (entry.still_texture_return != 0) returns.insert(entry.still_texture_return);
  }
  EXPECT_EQ(returns.size(), 232u - 8 + 1);
  for (const std::uint32_t address : returns) EXPECT_EQ(returns.count(address), 1u) << std::hex << address;
}

}  // namespace
