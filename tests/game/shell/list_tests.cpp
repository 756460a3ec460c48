/*
 * Runs the game's linked-list operations through game_call on lists in guest memory and reads the
 * nodes back word by word. A node has its data word at offset 0, a second word at 4 and the next
 * node's address at 8, with a tag just before it that tells a free node from one in use. Most
 * tests build a list, note its node addresses, run one operation and compare order, values or
 * tags. The scan and sort tests put a C++ callback in a lent registry slot; it logs its arguments
 * in g_callback_calls, which outlives a test and must be cleared before calls are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/shell_test_fixture.h"

namespace {

using Lists = ShellTest;
using Words = std::vector<std::uint32_t>;


std::uint32_t next_of(std::uint32_t node) { return rd32(node + 8); }
// The tag stands in the word before the node, outside its three words, so it can still be read
// through an address noted before the node was freed.
bool is_free(std::uint32_t node) { return rd32(node - 4) == kFreeTag; }

std::uint32_t append_value(std::uint32_t list, std::uint32_t value) {
  return game_call<GameFn::list_append>(list, value);
}

// The head returned by each append is carried into the next one, because appending to list 0
// creates the first node. No values give 0, the empty list.
std::uint32_t make_list(const Words& values) {
  std::uint32_t list = 0;
  for (std::uint32_t value : values) list = append_value(list, value);
  return list;
}

// Takes the addresses in link order. Tests that free or reorder nodes call this first, since a
// removed node can no longer be reached from the head.
Words nodes_of(std::uint32_t list) {
  Words nodes;
  for (std::uint32_t node = list; node != 0; node = next_of(node)) nodes.push_back(node);
  return nodes;
}

Words values_of(std::uint32_t list) {
  Words values;
  for (std::uint32_t node : nodes_of(list)) values.push_back(rd32(node));
  return values;
}

// A registry slot lent to the tests' callbacks.
constexpr GameFn kCallbackSlot = GameFn::menu_resume_button;

// Filled by both callbacks: a data word and the extra argument from the scan, two node addresses
// from the sort.
std::vector<std::pair<std::uint32_t, std::uint32_t>> g_callback_calls;

// Scan function: 0 for the data word 30.
std::uint32_t zero_at_thirty(std::uint32_t data, std::uint32_t argument) {
  g_callback_calls.emplace_back(data, argument);
  return data == 30 ? 0 : 1;
}

// Comparison of two nodes by their data words as signed numbers: positive
// when out of order, the most negative word when in order.
std::int32_t compare_data(std::uint32_t earlier, std::uint32_t later) {
  g_callback_calls.emplace_back(earlier, later);
  const auto a = static_cast<std::int32_t>(rd32(earlier));
  const auto b = static_cast<std::int32_t>(rd32(later));
  // The in-order answer is INT32_MIN and not -1, so a sort that tests for -1 or negates the result
  // would go wrong here; only the sign counts.
  return a > b ? 1 : a < b ? INT32_MIN : 0;
}

// The sort takes the address of the word holding the head, not the head itself, because another
// node may come first afterwards. Callers store the head there before the call and read it again
// after it.
std::uint32_t sort(std::uint32_t list_variable) {
  return game_call<GameFn::list_sort>(list_variable, guest_address_of(kCallbackSlot));
}

constexpr std::uint32_t kListVariable = 0x9000;

}  // namespace

// The steps give 2, then 1 2, then 1 2 4, and the insertion behind the node of 2 completes 1 2 3
// 4. Push returns the new head, append the unchanged one, and insert the node it was given, not
// the one it made.
TEST_F(Lists, PushAppendInsertAndPairBuildNodesFromThePool) {
  std::uint32_t list = game_call<GameFn::list_push>(0u, 2u);
  const std::uint32_t second = list;
  list = game_call<GameFn::list_push>(list, 1u);
  EXPECT_EQ(next_of(list), second);
  EXPECT_EQ(append_value(list, 4), list);
  EXPECT_EQ(game_call<GameFn::list_insert_after>(second, 3u), second);
  EXPECT_EQ(values_of(list), (Words{1, 2, 3, 4}));
  for (std::uint32_t node : nodes_of(list)) {
    EXPECT_EQ(rd32(node - 4), kInUseTag);
    // The second word must be cleared in nodes made from a single value; only the pair constructor
    // below fills it.
    EXPECT_EQ(rd32(node + 4), 0u);
  }

  const std::uint32_t alone = append_value(0, 9);
  EXPECT_EQ(values_of(alone), Words{9});

  poke_words(0x9000, {7, 8});
  const std::uint32_t pair = game_call<GameFn::list_new_from_pair>(0x9000u);
  EXPECT_EQ(rd32(pair), 7u);
  EXPECT_EQ(rd32(pair + 4), 8u);
  EXPECT_EQ(next_of(pair), 0u);
}

TEST_F(Lists, InsertAfterNoNodeStopsTheRuntime) {
  // The death test runs the call in a child process, so this process survives the exit and can
  // look for the message in the log.
  EXPECT_EXIT(game_call<GameFn::list_insert_after>(0u, 1u), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: list_insert_after: no node"), std::string::npos);
}

TEST_F(Lists, NthCountsStepsFromTheFirstNode) {
  const std::uint32_t list = make_list({10, 20, 30});
  const Words nodes = nodes_of(list);
  // A negative count takes no step and gives the first node. In a list of three, 2 is the last
  // valid count, and 3 already runs off the end and gives 0.
  const std::pair<std::int32_t, std::uint32_t> cases[] = {
      {0, nodes[0]}, {-3, nodes[0]}, {1, nodes[1]}, {2, nodes[2]}, {3, 0}, {100, 0}};
  for (const auto& [n, expected] : cases)
    EXPECT_EQ(game_call<GameFn::list_nth>(list, n), expected) << "n = " << n;
  EXPECT_EQ(game_call<GameFn::list_nth>(0u, 0), 0u);
}

TEST_F(Lists, FindIndexAndLengthCompareWholeWords) {
  // The values share their low bits: comparing 16 bits would find 0x7F000105 at index 0 instead of
  // 1, and comparing one byte would find 0x5 in 0x105. The repeated 0x105 shows that the first
  // match wins.
  const std::uint32_t list = make_list({0x105, 0x7F000105, 0x105});
  const Words nodes = nodes_of(list);
  struct Lookup {
    std::uint32_t value, node;
    std::int32_t index;
  };
  const Lookup cases[] = {{0x105, nodes[0], 0}, {0x7F000105, nodes[1], 1}, {0x5, 0, -1}};
  for (const Lookup& c : cases) {
    EXPECT_EQ(game_call<GameFn::list_find>(list, c.value), c.node) << c.value;
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::list_index_of>(list, c.value)), c.index);
  }
  EXPECT_EQ(game_call<GameFn::list_length>(list), 3u);
  EXPECT_EQ(game_call<GameFn::list_length>(0u), 0u);
  EXPECT_EQ(game_call<GameFn::list_find>(0u, 0x105u), 0u);
}

TEST_F(Lists, ConcatLinksTheSecondListBehindTheFirst) {
  struct Case {
    Words a, b, joined;
  };
  const Case cases[] = {{{}, {1, 2}, {1, 2}}, {{1}, {}, {1}}, {{1, 2}, {3}, {1, 2, 3}}, {{}, {}, {}}};
  for (const Case& c : cases) {
    const std::uint32_t a = make_list(c.a);
    const std::uint32_t b = make_list(c.b);
    const std::uint32_t joined = game_call<GameFn::list_concat>(a, b);
    // The first list keeps its head, so the result differs from it only when that list is empty;
    // two empty lists give 0.
    EXPECT_EQ(joined, a != 0 ? a : b);
    EXPECT_EQ(values_of(joined), c.joined);
  }
}

TEST_F(Lists, RemoveUnlinksAndFreesOnlyTheFirstMatch) {
  struct Case {
    Words list;
    std::uint32_t value;
    Words left;
    int removed_position;  // -1: nothing removed
  };
  const Case cases[] = {
      {{1, 2, 3, 2}, 2, {1, 3, 2}, 1},
      {{1, 2, 3}, 1, {2, 3}, 0},
      {{1, 2, 3}, 3, {1, 2}, 2},
      {{1, 2, 3}, 9, {1, 2, 3}, -1},
      {{}, 1, {}, -1},
  };
  for (const Case& c : cases) {
    const std::uint32_t list = make_list(c.list);
    // Noted before the removal, so that the tag of the unlinked node can be checked too. In the
    // first case only position 1 is freed, although position 3 also holds 2.
    const Words nodes = nodes_of(list);
    const std::uint32_t left = game_call<GameFn::list_remove>(list, c.value);
    EXPECT_EQ(values_of(left), c.left) << "removing " << c.value;
    for (std::size_t i = 0; i < nodes.size(); ++i)
      EXPECT_EQ(is_free(nodes[i]), static_cast<int>(i) == c.removed_position) << "node " << i;
  }
}

TEST_F(Lists, DestroyFreesEveryNodeAndHandsEachDataWordToTheCallback) {
  poke_words(0xA000, {0xCAFE});
  // With a callback of 0 the data words are left alone: the block at 0xA000 keeps its contents and
  // nothing reaches mem_free.
  const std::uint32_t plain = make_list({0xA000, 0xB000});
  const Words plain_nodes = nodes_of(plain);
  game_call<GameFn::list_destroy>(plain, 0u);
  EXPECT_TRUE(std::all_of(plain_nodes.begin(), plain_nodes.end(), is_free));
  EXPECT_EQ(rd32(0xA000), 0xCAFEu);
  EXPECT_TRUE(g_shell_fakes.frees.empty());

  const std::uint32_t owning = make_list({0xA000, 0xB000, 0xC000});
  const Words owning_nodes = nodes_of(owning);
  game_call<GameFn::list_destroy>(owning, guest_address_of(GameFn::mem_free));
  EXPECT_TRUE(std::all_of(owning_nodes.begin(), owning_nodes.end(), is_free));
  // Exactly three frees, in list order, so the nodes themselves do not pass through mem_free; they
  // only change their tag.
  ASSERT_EQ(g_shell_fakes.frees.size(), 3u);
  EXPECT_EQ(g_shell_fakes.frees[0].block, 0xA000u);
  EXPECT_EQ(g_shell_fakes.frees[1].block, 0xB000u);
  EXPECT_EQ(g_shell_fakes.frees[2].block, 0xC000u);
}

TEST_F(Lists, ScanUntilZeroReturnsTheListItsFunctionStoppedIn) {
  ScopedGameFunction scan(kCallbackSlot, &game_function<&zero_at_thirty>);
  const std::uint32_t function = guest_address_of(kCallbackSlot);
  g_callback_calls.clear();
  const std::uint32_t list = make_list({10, 20, 30, 40});
  // The result is the head of the list and not the node holding 30. The value 40 is never offered,
  // because the scan stops at the first zero.
  EXPECT_EQ(game_call<GameFn::list_scan_until_zero>(list, 0x77u, function), list);
  EXPECT_EQ(g_callback_calls, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                  {10, 0x77}, {20, 0x77}, {30, 0x77}}));

  g_callback_calls.clear();
  // Without a zero answer each node is visited once and the result is 0, the same as for an empty
  // list.
  EXPECT_EQ(game_call<GameFn::list_scan_until_zero>(make_list({10, 20}), 0u, function), 0u);
  EXPECT_EQ(g_callback_calls.size(), 2u);
  EXPECT_EQ(game_call<GameFn::list_scan_until_zero>(0u, 0u, function), 0u);
}

TEST_F(Lists, SortMovesTheNodesAndIsNotStable) {
  ScopedGameFunction comparison(kCallbackSlot, &game_function<&compare_data>);
  g_callback_calls.clear();
  const Words nodes = nodes_of(make_list({2, 2, 1}));
  wr32(kListVariable, nodes[0]);
  EXPECT_EQ(sort(kListVariable), kListVariable);
  // Exchanging the first and last nodes puts 1 in front but also reverses the two equal 2s. Had
  // the data words been swapped instead, the node order would be unchanged.
  EXPECT_EQ(nodes_of(rd32(kListVariable)), (Words{nodes[2], nodes[1], nodes[0]}));
  // Nodes, not data, go to the comparison: the earlier position first.
  EXPECT_EQ(g_callback_calls.size(), 3u);
  EXPECT_EQ(g_callback_calls[0], std::make_pair(nodes[0], nodes[1]));
}

TEST_F(Lists, SortOrdersByTheComparisonWithOneCallPerPair) {
  ScopedGameFunction comparison(kCallbackSlot, &game_function<&compare_data>);
  struct Case {
    Words values;
    std::size_t comparisons;
  };
  // Each pair is compared once, n(n-1)/2 calls: 6 values take 15 and 4 take 6, whatever their
  // order. In the last case 0x80000000 and -1 are negative and come before 3 and 7.
  const Case cases[] = {
      {{}, 0}, {{4}, 0}, {{2, 1}, 1}, {{5, 3, 6, 1, 4, 2}, 15}, {{-1u, 7, 0x80000000, 3}, 6}};
  for (const Case& c : cases) {
    g_callback_calls.clear();
    const std::uint32_t list = make_list(c.values);
    Words before = nodes_of(list);
    wr32(kListVariable, list);
    sort(kListVariable);
    Words sorted = c.values;
    std::sort(sorted.begin(), sorted.end(), [](std::uint32_t x, std::uint32_t y) {
      return static_cast<std::int32_t>(x) < static_cast<std::int32_t>(y);
    });
    const std::uint32_t head = rd32(kListVariable);
    EXPECT_EQ(values_of(head), sorted);
    EXPECT_EQ(g_callback_calls.size(), c.comparisons);
    Words after = nodes_of(head);
    // Ordering both sets by address leaves only membership to compare: the sort may relink nodes
    // but not lose, add or replace one.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
  }
}
