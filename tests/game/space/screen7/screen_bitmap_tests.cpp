// The panel bitmaps of the mode-7 screen and the preparation of the frame
// for a visit.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen7/screen7_test.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/resource_blob_fakes.h"

namespace {

// Both allocations that the loader makes end in this same assertion when they fail, so one record
// serves both rounds of the out-of-memory test.
constexpr AssertionFailure kNoBitmapMemory{0x4FB8AD, 0x4FB89E, 0x4FB8C6, 0x4FB8B1, 1353,
                                           0x4FB8EA};

class PanelBitmaps : public Screen7Test {
 protected:
  static void load() { game_call<GameFn::mode7_load_panel_bitmaps>(); }
  static void free() { game_call<GameFn::mode7_free_panel_bitmaps>(); }
  static std::uint32_t items() { return mode7_screen().bitmap_items().get(); }

  // Each word of the array points at its item of the bundle just loaded.
  static void expect_array_over_bundle(std::uint32_t count) {
    // A failed ASSERT leaves only this helper and the calling test goes on. Here it keeps the loop
    // from reading pointers through a null array.
    ASSERT_NE(items(), 0u);
    for (std::uint32_t i = 0; i < count; ++i)
      ASSERT_EQ(rd32(items() + 4 * i), panel_bitmap(i)) << i;
  }
};

// Runs two whole visits so that anything left over from the first would show in the second, either
// as an extra release or as a block still live.
TEST_F(PanelBitmaps, EachVisitLoadsAFreshBundleAndArrayAndFreesThemAgain) {
  track_heap_from_now();
  std::vector<std::uint32_t> bundles, arrays;
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    load();
    expect_array_over_bundle(kPanelBitmapItems);
    // The second visit found nothing loaded to release first.
    EXPECT_TRUE(g_resource_blobs.releases.empty());
    // The array is the last thing allocated, after the bundle's record: one four-byte pointer for
    // each of 126 items, 504 bytes.
    EXPECT_EQ(g_shell_fakes.allocs.back().size, 4 * kPanelBitmapItems);
    bundles.push_back(kPanelBitmapBundle.get());
    arrays.push_back(items());

    free();
    EXPECT_EQ(items(), 0u);
    EXPECT_EQ(kPanelBitmapBundle.get(), 0u);
    EXPECT_EQ(g_resource_blobs.releases.size(), 1u);
    EXPECT_TRUE(live_heap_blocks().empty());
    // Emptied so that the next round's check for no release during loading starts from nothing.
    g_resource_blobs.releases.clear();
  }
  EXPECT_NE(bundles[0], bundles[1]);
  EXPECT_NE(arrays[0], arrays[1]);
  // Unlike the blob releases, this list is not cleared between the visits, so it must hold both
  // bundles in the order they were loaded.
  EXPECT_EQ(g_shell_fakes.releases, bundles);
  expect_no_heap_overruns();
}

TEST_F(PanelBitmaps, LoadingAgainReleasesTheBundleStillLoaded) {
  load();
  const std::uint32_t first = kPanelBitmapBundle.get();
  // A bundle of a different size makes the second load recognisable: pointers still based on the
  // 126-item layout would miss the new items, which start at byte 14 instead of 506.
  serve_panel_bitmaps(3);
  load();
  EXPECT_EQ(g_shell_fakes.releases, std::vector<std::uint32_t>{first});
  EXPECT_EQ(g_resource_blobs.releases.size(), 1u);
  expect_array_over_bundle(3);
}

TEST_F(PanelBitmaps, FreeingWithNothingLoadedDoesNothing) {
  free();
  EXPECT_TRUE(g_shell_fakes.frees.empty());
  EXPECT_TRUE(g_shell_fakes.releases.empty());
  EXPECT_TRUE(g_resource_blobs.releases.empty());
}

// Fails one allocation per round, picked by its size: 16 bytes for the bundle's record, 504 for
// the pointer array. The other request still succeeds, so the second round gets past the resource
// load before it ends.
TEST_F(PanelBitmaps, MemoryThatCannotBeHadEndsTheGame) {
  // The bundle's record, then the array of its items.
  for (const std::uint32_t size : {16u, 4 * kPanelBitmapItems}) {
    SCOPED_TRACE(size);
    // Each round starts with no bundle held, so the loader has nothing to release before it
    // reaches the allocation under test.
    kPanelBitmapBundle.set(0);
    arm_assertion(kNoBitmapMemory);
    g_service_fakes = {};
    forget_resource_loads();
    g_shell_fakes.alloc_fails_for = [size](std::uint32_t bytes) { return bytes == size; };
    expect_game_end(load);
    g_shell_fakes.alloc_fails_for = nullptr;
    expect_assertion(kNoBitmapMemory);
    // No item was asked of a bundle that has no record.
    EXPECT_EQ(g_resource_blobs.loads.size(), size == 16 ? 0u : 1u);
  }
}

class ScreenPreparation : public Screen7Test {
 protected:
  void SetUp() override {
    Screen7Test::SetUp();
    fake_all({GameFn::apply_palette_resource, GameFn::render_view_reset, GameFn::mark_rect_dirty,
              GameFn::rt_hook_hr_flush, GameFn::debug_screen_clear});
  }

  // Four draws are compared instead of one, because different seeds can agree on a single value.
  // The draws advance the generator, so each sequence has to follow its own preparation call.
  static std::vector<std::int32_t> random_sequence() {
    std::vector<std::int32_t> values;
    for (int i = 0; i < 4; ++i)
      values.push_back(static_cast<std::int32_t>(game_call<GameFn::rand>()));
    return values;
  }
};

TEST_F(ScreenPreparation, LaysOutTheScannerViewAndRedrawsTheWholeFrame) {
  // Cleared first, so that the 1 found afterwards must have been written by the preparation.
  mode7_screen().scanner_shown().set(0);
  game_call<GameFn::space_screen_prepare>();

  const SpaceViewLayout layout = kSpaceViewLayout;
  EXPECT_EQ(layout.left().get(), 319);
  EXPECT_EQ(layout.top().get(), 23);
  EXPECT_EQ(layout.right().get(), 639);
  EXPECT_EQ(layout.bottom().get(), 243);
  EXPECT_EQ(layout.width().get(), 320);
  EXPECT_EQ(layout.height().get(), 220);
  // The offset of the view's top left corner in a frame 640 pixels wide: 23 * 640 + 319 = 15039.
  EXPECT_EQ(layout.frame_offset().get(), 15039);
  EXPECT_EQ(mode7_screen().scanner_shown().get(), 1);

  std::vector<GameFn> order;
  for (const NeighbourCall& call : neighbour_calls()) order.push_back(call.function);
  EXPECT_EQ(order, (std::vector<GameFn>{GameFn::apply_palette_resource, GameFn::render_view_reset,
                                        GameFn::mark_rect_dirty, GameFn::rt_hook_hr_flush,
                                        GameFn::debug_screen_clear}));
  EXPECT_EQ(calls_of(GameFn::apply_palette_resource)[0].arguments[0], 0x4FB90Eu);
  // Only the low byte of this argument is compared, and below only the first four recorded
  // arguments, so whatever else the record holds does not matter.
  EXPECT_EQ(calls_of(GameFn::apply_palette_resource)[0].arguments[1] & 0xFF, 1u);
  std::vector<std::uint32_t> dirty = calls_of(GameFn::mark_rect_dirty)[0].arguments;
  dirty.resize(4);
  EXPECT_EQ(dirty, (std::vector<std::uint32_t>{0, 0, 639, 479}));
}

// 0x1234, 0x7FFFAB34 and 0x34 share the low byte 0x34 and must give the same numbers, while 0x1235
// differs in that byte alone and must give others.
TEST_F(ScreenPreparation, TheRandomSequenceDependsOnlyOnTheLowByteOfTheClock) {
  const auto sequence_at = [&](std::uint32_t clock) {
    wr32(kGameClock, clock);
    game_call<GameFn::space_screen_prepare>();
    return random_sequence();
  };
  const std::vector<std::int32_t> first = sequence_at(0x00001234);
  EXPECT_EQ(sequence_at(0x7FFFAB34), first);
  EXPECT_NE(sequence_at(0x00001235), first);
  EXPECT_EQ(sequence_at(0x34), first);
}

}  // namespace
