/*
 * Checks how the game creates, links, sorts and destroys controls. Creation and destruction are
 * judged by the control table, the sibling links, the layers and flags, and the heap fake's list
 * of releases; fatal endings show up as a GuestProgramExit together with a recorded fatal call.
 * The sort is compared with a plain model of its steps, because it does not keep equal layers in
 * their original order and a library sort would give a different result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

using ControlTree = ControlTest;

// Four bytes of the released-block pattern, read as one word.
constexpr std::uint32_t kReleasedWord = 0xDBDBDBDB;

std::uint32_t compare_address() { return guest_address_of(GameFn::compare_control_layers); }

// The sort's steps written out plainly over (layer, name) pairs.
std::vector<std::pair<std::int32_t, std::uint32_t>> sorted_by_the_steps(
    std::vector<std::pair<std::int32_t, std::uint32_t>> items) {
  // `i` moves on only after a scan that moved nothing, so a position is scanned again until no
  // later item has a higher layer.
  std::size_t i = 0;
  while (i < items.size()) {
    bool moved = false;
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      // Subtracts unsigned so that overflow wraps instead of being undefined. INT32_MIN less
      // INT32_MAX gives 1, which places INT32_MIN ahead of INT32_MAX, and the sort under test has
      // to agree.
      const auto order = static_cast<std::int32_t>(static_cast<std::uint32_t>(items[j].first) -
                                                   static_cast<std::uint32_t>(items[i].first));
      if (order <= 0) continue;
      // Item i goes to place j and those between shift forward by one. Layers -101, -101, -100
      // named 0, 1, 2 become 1, 2, 0 and, in the next scan, 2, 1, 0, which is how the two equal
      // ones change places.
      const auto kept = items[i];
      for (std::size_t k = i; k < j; ++k) items[k] = items[k + 1];
      items[j] = kept;
      moved = true;
    }
    if (!moved) ++i;
  }
  return items;
}

// Records with the given layers and a table of slots pointing at them, at
// kTestData; the table is sorted with the game's routine and read back.
std::vector<std::pair<std::int32_t, std::uint32_t>> sorted_by_the_game(
    const std::vector<std::int32_t>& layers, std::uint32_t size_argument = 4) {
  // The largest table sorted here has 256 slots, 0x400 bytes, so it ends well short of the records
  // at 0x1000.
  constexpr std::uint32_t kSlots = kControlTestData;
  constexpr std::uint32_t kRecords = kControlTestData + 0x1000;
  for (std::uint32_t i = 0; i < layers.size(); ++i) {
    const std::uint32_t record = kRecords + UiControl::kBytes * i;
    UiControl(record).layer().set(layers[i]);
    wr32(kSlots + 4 * i, record);
  }
  game_call<GameFn::sort_control_table>(kSlots, static_cast<std::uint32_t>(layers.size()),
                                        size_argument, compare_address());
  std::vector<std::pair<std::int32_t, std::uint32_t>> sorted;
  for (std::uint32_t i = 0; i < layers.size(); ++i) {
    const std::uint32_t record = rd32(kSlots + 4 * i);
    // A record's name is its index, recovered from its address, so records with equal layers can
    // still be told apart.
    sorted.push_back({UiControl(record).layer().get(), (record - kRecords) / UiControl::kBytes});
  }
  return sorted;
}

std::vector<std::pair<std::int32_t, std::uint32_t>> named(const std::vector<std::int32_t>& layers) {
  std::vector<std::pair<std::int32_t, std::uint32_t>> items;
  for (std::uint32_t i = 0; i < layers.size(); ++i) items.push_back({layers[i], i});
  return items;
}

// A global because the replacement accessor is bound as a plain function and cannot capture a
// counter.
unsigned g_layer_reads = 0;

std::int32_t counted_layer(std::uint32_t control) {
  ++g_layer_reads;
  return UiControl(control).layer().get();
}

}  // namespace

TEST_F(ControlTree, TheScreenRootIsARootOverTheFrameAtLayerMinus100) {
  const UiControl root(kScreenRoot);
  EXPECT_EQ(root.layer().get(), -100);
  EXPECT_EQ(root.parent().get(), 0u);
  // The last two words are 0x027F and 0x01DF, that is 639 and 479: the inclusive right and bottom
  // of a 640 by 480 frame.
  EXPECT_EQ(peek_bytes(root.absolute_rectangle(), 8),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0x7F, 2, 0xDF, 1}));
  EXPECT_EQ(table(), std::vector<std::uint32_t>{kScreenRoot});
  EXPECT_EQ(rd32(0x502F10), 1u);
}

TEST_F(ControlTree, ARootTakesItsPlacementAndAChildItsParentsLayerLessOne) {
  const std::uint32_t root = make_control(0, 10, 20, 30, 40, 1);
  const UiControl r(root);
  EXPECT_EQ(r.layer().get(), -100);
  EXPECT_EQ(r.flags().get(), 0x114u);
  EXPECT_EQ(r.left().get(), 10);
  EXPECT_EQ(r.bottom().get(), 40);
  // Cleared so that the resort bit found below can only have been set after this point, by
  // creating the child.
  wr8(kUiStateFlags, 0);
  const std::uint32_t child = make_control(root, 1, 2, 3, 4);
  const UiControl c(child);
  EXPECT_EQ(c.layer().get(), -101);
  EXPECT_EQ(c.flags().get(), 0x4u);
  EXPECT_EQ(c.left().get(), 0);  // left to the next redraw
  EXPECT_EQ(c.parent().get(), root);
  EXPECT_NE(rd8(kUiStateFlags) & kResortControls, 0);
  EXPECT_EQ(table(), (std::vector<std::uint32_t>{kScreenRoot, root, child}));
}

TEST_F(ControlTree, SiblingsLinkInCreationOrderAndUnlinkAroundTheDestroyedOne) {
  const std::uint32_t parent = make_control(kScreenRoot, 0, 0, 100, 100);
  const std::uint32_t a = make_control(parent, 0, 0, 1, 1);
  const std::uint32_t b = make_control(parent, 0, 0, 1, 1);
  const std::uint32_t c = make_control(parent, 0, 0, 1, 1);
  EXPECT_EQ(UiControl(parent).last_child().get(), c);
  EXPECT_EQ(UiControl(c).previous().get(), b);
  EXPECT_EQ(UiControl(b).previous().get(), a);
  EXPECT_EQ(UiControl(a).next().get(), b);
  EXPECT_EQ(UiControl(b).next().get(), c);
  EXPECT_EQ(UiControl(a).previous().get(), 0u);

  // Removal moves the table's last entry into the gap: with b gone, c takes its slot behind a.
  // Readers must not expect the table to keep creation order after a destroy.
  EXPECT_EQ(game_call<GameFn::destroy_control>(b, 1u), b);
  EXPECT_EQ(UiControl(a).next().get(), c);
  EXPECT_EQ(UiControl(c).previous().get(), a);
  game_call<GameFn::destroy_control>(c, 0u);
  EXPECT_EQ(UiControl(parent).last_child().get(), a);
  EXPECT_EQ(UiControl(a).next().get(), 0u);
  // The removed slots took the last entries.
  EXPECT_EQ(table(), (std::vector<std::uint32_t>{kScreenRoot, parent, a}));
}

TEST_F(ControlTree, DestroyingReleasesEveryChildAndTheHandlersButNotTheControl) {
  const std::uint32_t parent = make_control(kScreenRoot, 0, 0, 100, 100);
  const std::uint32_t child = make_control(parent, 0, 0, 1, 1);
  const std::uint32_t grandchild = make_control(child, 0, 0, 1, 1);
  const std::uint32_t other = make_control(kScreenRoot, 0, 0, 1, 1);
  add_entry(parent, 8, 0);
  const std::uint32_t handlers = UiControl(parent).handlers().get();
  EXPECT_EQ(game_call<GameFn::destroy_control>(parent, 0u), parent);

  // The order is depth first: the grandchild goes before the child, and the parent's handler block
  // comes last. The parent's own block is not in the list and stays with the caller.
  const std::vector<std::uint32_t> released = {grandchild, child, handlers};
  EXPECT_EQ(g_shell_fakes.releases, released);
  EXPECT_EQ(rd32(child), kReleasedWord);
  EXPECT_NE(rd32(parent + 16), kReleasedWord);
  EXPECT_EQ(table(), (std::vector<std::uint32_t>{kScreenRoot, other}));
  EXPECT_EQ(UiControl(kScreenRoot).last_child().get(), other);
}

TEST_F(ControlTree, TheScreenRootIsNeverDestroyed) {
  const std::uint32_t child = make_control(kScreenRoot, 0, 0, 1, 1);
  const std::vector<std::uint8_t> before = peek_bytes(kControlCount, 0x58AA44 + 56 - kControlCount);
  EXPECT_EQ(game_call<GameFn::destroy_control>(kScreenRoot, 0u), kScreenRoot);
  EXPECT_EQ(peek_bytes(kControlCount, 0x58AA44 + 56 - kControlCount), before);
  EXPECT_EQ(UiControl(kScreenRoot).last_child().get(), child);
}

TEST_F(ControlTree, The257thControlEndsTheGameAndLeavesTheScreenRootWhole) {
  // Starts at 1 because the screen root already holds a slot; the loop fills the rest.
  for (std::uint32_t i = 1; i < kControlTableCapacity; ++i) make_control(kScreenRoot, 0, 0, 1, 1);
  EXPECT_EQ(rd32(kControlCount), kControlTableCapacity);
  // Taken with the table full, so the later comparison shows that the refused control was neither
  // linked under the root nor written over it.
  const std::vector<std::uint8_t> root = peek_bytes(kScreenRoot, UiControl::kBytes);
  EXPECT_THROW(make_control(kScreenRoot, 0, 0, 1, 1), GuestProgramExit);
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message), "Too many controls");
  EXPECT_EQ(peek_bytes(kScreenRoot, UiControl::kBytes), root);
  EXPECT_EQ(rd32(kControlCount), kControlTableCapacity);
}

TEST_F(ControlTree, ABackgroundWithANegativeRowAtDestructionEndsTheGame) {
  const std::uint32_t control = make_control(kScreenRoot, 0, 0, 10, 10, 1);
  const std::uint32_t background = game_call<GameFn::mem_alloc_3>(64u, 0u, 0u);
  // The word at offset 6 is the saved row, and 0xFFFF reads as -1. The control has not been
  // redrawn yet, so it has no buffer of its own that this one would displace.
  wr16(background + 6, 0xFFFF);
  UiControl(control).background().set(background);
  EXPECT_THROW(game_call<GameFn::destroy_control>(control, 0u), GuestProgramExit);
  // The last value is the row widened to 32 bits with its sign, -1 again.
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F1130, 0xFFFFFFFF}}));
}

TEST_F(ControlTree, TheSortPutsEqualLayersAsItsStepsDo) {
  // x, y of layer -101 and z of -100: z first, and x and y change places.
  EXPECT_EQ(sorted_by_the_game({-101, -101, -100}),
            (std::vector<std::pair<std::int32_t, std::uint32_t>>{{-100, 2}, {-101, 1}, {-101, 0}}));
  // The size argument has no effect: 77 gives the same order as 4, and the slots are still handled
  // as 4-byte words.
  EXPECT_EQ(sorted_by_the_game({-101, -101, -100}, 77), sorted_by_the_game({-101, -101, -100}));
}

TEST_F(ControlTree, TheSortMatchesItsStepsOnRandomLayersWithTies) {
  // The fixed seed makes a failing round repeatable, as this generator's sequence is set by the
  // standard.
  std::mt19937 random(33);
  for (const std::uint32_t count : {0u, 1u, 2u, 5u, 17u, 64u, 256u}) {
    for (int round = 0; round < 4; ++round) {
      std::vector<std::int32_t> layers(count);
      for (std::int32_t& layer : layers)
        layer = -2000 + static_cast<std::int32_t>(random() % (round == 0 ? 3 : 40));
      // Wrapped differences put both extremes behind the ordinary layers: -2000 less INT32_MAX
      // wraps to a positive number, so even the largest layer sorts after -2000.
      if (round == 3 && count > 2) layers[1] = INT32_MIN, layers[2] = INT32_MAX;  // wraps
      SCOPED_TRACE(::testing::Message() << count << " controls, round " << round);
      const auto expected = sorted_by_the_steps(named(layers));
      EXPECT_EQ(sorted_by_the_game(layers), expected);
      // The same through the map, with the layer accessor a stand-in.
      ScopedGameFunction through_the_map(GameFn::control_get_layer, &game_function<&counted_layer>);
      EXPECT_EQ(sorted_by_the_game(layers), expected);
    }
  }
}

TEST_F(ControlTree, WithTheLayerAccessorFakedTheSortComparesThroughTheMap) {
  g_layer_reads = 0;
  ScopedGameFunction counting(GameFn::control_get_layer, &game_function<&counted_layer>);
  const std::vector<std::int32_t> layers = {-3, -1, -2, -1, 0, -5, -1};
  EXPECT_EQ(sorted_by_the_game(layers), sorted_by_the_steps(named(layers)));
  // The order alone would also match if the comparison read the layer field directly; the count
  // shows that it went through the replaced accessor.
  EXPECT_GT(g_layer_reads, 0u);
}
