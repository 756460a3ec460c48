/*
 * Checks how the 3D view's depth and work buffers are sized, allocated, replaced and freed, and
 * how a failed allocation is answered. Each test sets the window size or the saved view, enters
 * the game's routine through `game_call`, then compares the buffer globals, the fake heap's record
 * of allocations and frees, and the recorded neighbour calls. The depth pointer lives in two
 * places, `RenderBuffers::depth_buffer` and the span set-up's `DepthBuffer::base`, and the tests
 * hold the two together through every path. Tests that end with buffers allocated call `shutdown`
 * last, so that the blocks go back to the fake heap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/render_buffers.h"
#include "game/records/depth_buffer.h"
#include "game/records/render_object_records.h"
#include "game/records/render_window.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/program.h"
#include "tests/game/pictures/picture_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

// Planted in the span set-up's pointer so that a resize which skips the refresh shows: no
// allocation in these tests is expected to give this address.
constexpr std::uint32_t kStaleDepthBuffer = 0xDEAD0000;

// Throws instead of returning, because the caller of `exit` does not expect control back;
// `exit_code_of` catches it further up. The code is cut to one byte, so it lies between 0 and 255.
std::uint32_t throw_program_exit(const RecordedCall& exit) {
  throw GuestProgramExit{static_cast<std::uint8_t>(exit.arguments[0])};
}

// The library's 3D view buffers over the guarded heap; the 3D engine's
// routines and the machine's shutdown routines are recorded.
class RenderBufferTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    // These neighbours are faked with no recorded arguments, so expected calls list them with
    // empty braces; `exit` below records one, its code.
    for (const GameFn neighbour :
         {GameFn::reset_lights, GameFn::clear_draw_script_bindings, GameFn::mouse_call,
          GameFn::video_shutdown, GameFn::remove_timer})
      recorder_.fake(neighbour, 0);
    recorder_.fake(GameFn::exit, 1, &throw_program_exit);
    // The default window gives a depth buffer of 640 * 480 * 4 = 1,228,800 bytes, the figure that
    // recurs in the tests below.
    set_window(640, 480);
  }

  static void set_window(std::uint32_t width, std::uint32_t height) {
    kRenderWindow.width().set(width);
    kRenderWindow.height().set(height);
  }
  static std::uint32_t resize() { return game_call<GameFn::view_buffer_resize>(); }
  static std::uint32_t startup() { return game_call<GameFn::render_startup>(); }
  static void shutdown() { game_call<GameFn::render_shutdown>(); }

  // The sizes asked of the allocator since the test began.
  static std::vector<std::uint32_t> allocated_sizes() {
    std::vector<std::uint32_t> sizes;
    for (const AllocCall& call : g_shell_fakes.allocs) sizes.push_back(call.size);
    return sizes;
  }
  // The depth buffer is the one the span set-up draws into.
  static void expect_depth_buffer(std::uint32_t size) {
    // Comparing the two pointers with each other, not with a fixed address, leaves the fake heap
    // free to place the block anywhere.
    EXPECT_EQ(RenderBuffers::depth_size.get(), size);
    EXPECT_NE(RenderBuffers::depth_buffer.get(), 0u);
    EXPECT_EQ(DepthBuffer::base.get(), RenderBuffers::depth_buffer.get());
  }
  // The exit code with which `call` left the program through the recorded
  // `exit`.
  template <typename Call>
  static int exit_code_of(Call call) {
    try {
      call();
    } catch (const GuestProgramExit& exit) {
      return exit.code;
    }
    // Reached only when `call` returned normally. The -1 lies outside the byte range of real
    // codes, so the caller's comparison fails as well.
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  GameCallRecorder recorder_;
};

TEST_F(RenderBufferTest, DepthBufferHoldsFourBytesAPixelAndTheCapQuartersLargeOnes) {
  // The cap acts on the size in bytes and only above a limit. 500 x 500 needs exactly 1,000,000
  // bytes and keeps them all, while 501 x 500 needs 1,002,000 and gets a quarter, 250,500. Without
  // the cap, 640 x 480 keeps its full four bytes a pixel.
  const struct {
    std::uint32_t width, height, cap, bytes;
  } cases[] = {{640, 480, 0, 1'228'800},
               {640, 480, 1, 307'200},
               {500, 500, 1, 1'000'000},
               {320, 200, 1, 256'000},
               {501, 500, 1, 250'500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " cap " << c.cap);
    // A fresh heap record for each case, so that `allocated_sizes` lists this case's single
    // request. The size and pointer are zeroed with it, since a resize that finds its size already
    // recorded allocates nothing.
    reset_shell_heap_fakes(true);
    RenderBuffers::depth_size.set(0);
    RenderBuffers::depth_buffer.set(0);
    RenderBuffers::depth_cap.set(c.cap);
    set_window(c.width, c.height);
    EXPECT_EQ(resize(), 0u);
    expect_depth_buffer(c.bytes);
    EXPECT_EQ(allocated_sizes(), std::vector<std::uint32_t>{c.bytes});
    shutdown();
  }
}

TEST_F(RenderBufferTest, TheSameSizeTwiceAllocatesOnceAndOnlyRefreshesTheSpanPointer) {
  ASSERT_EQ(resize(), 0u);
  const std::uint32_t buffer = RenderBuffers::depth_buffer.get();
  // The second resize must write this pointer even though size and buffer stay as they are; an
  // early return on an equal size would leave the stale value.
  DepthBuffer::base.set(kStaleDepthBuffer);
  EXPECT_EQ(resize(), 0u);
  EXPECT_EQ(RenderBuffers::depth_buffer.get(), buffer);
  expect_depth_buffer(1'228'800);
  EXPECT_EQ(g_shell_fakes.allocs.size(), 1u);

  // Another size replaces the buffer.
  set_window(320, 200);
  EXPECT_EQ(resize(), 0u);
  // 320 * 200 * 4 = 256,000 differs from the recorded size, so the old block is freed exactly once
  // and a new one takes its place.
  expect_depth_buffer(256'000);
  ASSERT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_EQ(g_shell_fakes.frees[0].block, buffer);
  shutdown();
}

// With `external` set the buffers belong to the caller: startup and resize keep the size up to
// date and copy the given pointer to the span set-up, but allocate neither the depth buffer nor
// the work buffer.
TEST_F(RenderBufferTest, WithExternalBuffersSizesAreRecordedAndThePointerKept) {
  RenderBuffers::external.set(1);
  RenderBuffers::depth_buffer.set(0x00700000);
  EXPECT_EQ(startup(), 0u);
  set_window(320, 200);
  EXPECT_EQ(resize(), 0u);
  EXPECT_EQ(RenderBuffers::depth_size.get(), 256'000u);
  EXPECT_EQ(RenderBuffers::depth_buffer.get(), 0x00700000u);
  EXPECT_EQ(DepthBuffer::base.get(), 0x00700000u);
  EXPECT_EQ(RenderBuffers::work_buffer.get(), 0u);
  EXPECT_TRUE(g_shell_fakes.allocs.empty());
}

TEST_F(RenderBufferTest, AResizeThatCannotAllocateAnswersOneAndLeavesNoDepthBuffer) {
  ASSERT_EQ(resize(), 0u);
  const std::uint32_t old_buffer = RenderBuffers::depth_buffer.get();
  // The old block is given up even though no new one can be had, and size and both pointers become
  // 0. Were the old size kept, a later resize to it would count as unchanged and allocate nothing.
  g_shell_fakes.alloc_fails = true;
  set_window(320, 200);
  EXPECT_EQ(resize(), 1u);
  EXPECT_EQ(RenderBuffers::depth_size.get(), 0u);
  EXPECT_EQ(RenderBuffers::depth_buffer.get(), 0u);
  EXPECT_EQ(DepthBuffer::base.get(), 0u);
  ASSERT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_EQ(g_shell_fakes.frees[0].block, old_buffer);
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(RenderBufferTest, StartupAllocatesTheBuffersAndResetsLightsCachesAndDrawFlags) {
  // Nonzero values in the cache heads and the draw flags, so that the zeros found after startup
  // must have been written by it.
  CacheLists::pictures.set(0x123450);
  CacheLists::models.set(0x123460);
  ObjectWorkArea::global_draw_flags.set(0x4000);
  EXPECT_EQ(startup(), 0u);
  // The work buffer of 0x10000 bytes is asked for before the depth buffer, which is why
  // `blocks[0]` below is the work buffer.
  EXPECT_EQ(allocated_sizes(), (std::vector<std::uint32_t>{0x10000, 1'228'800}));
  ASSERT_FALSE(g_shell_fakes.blocks.empty());
  EXPECT_EQ(RenderBuffers::work_buffer.get(), g_shell_fakes.blocks[0].address);
  expect_depth_buffer(1'228'800);
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{{GameFn::reset_lights, {}},
                                       {GameFn::clear_draw_script_bindings, {}}}));
  EXPECT_EQ(CacheLists::pictures.get(), 0u);
  EXPECT_EQ(CacheLists::models.get(), 0u);
  EXPECT_EQ(ObjectWorkArea::global_draw_flags.get(), 0u);
  shutdown();
}

TEST_F(RenderBufferTest, AStartupThatCannotAllocateAnswersOneWithNeitherBufferLeft) {
  // The work buffer fails: a depth buffer of an earlier start goes too.
  ASSERT_EQ(resize(), 0u);
  // Only the request of 0x10000 bytes fails here; the second condition turns this round and lets
  // only that one through, so each of startup's two allocations fails once.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes == 0x10000; };
  EXPECT_EQ(startup(), 1u);
  // The depth buffer fails: the work buffer goes.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes != 0x10000; };
  EXPECT_EQ(startup(), 1u);
  for (const auto global : {RenderBuffers::work_buffer, RenderBuffers::depth_buffer,
                            RenderBuffers::depth_size, DepthBuffer::base})
    EXPECT_EQ(global.get(), 0u);
  EXPECT_TRUE(live_heap_blocks().empty());
  // Lights and script bindings are reset only after both allocations succeeded, so neither failed
  // start reached them.
  EXPECT_TRUE(recorder_.calls().empty());
}

TEST_F(RenderBufferTest, ShutdownFreesBuffersAndCachesAndASecondOneFreesNothing) {
  ASSERT_EQ(startup(), 0u);
  const std::uint32_t picture = game_call<GameFn::picture_alloc>(Picture::kBytes);
  // A cached picture gives shutdown something to free besides its own two buffers; the cache's
  // head must be 0 afterwards.
  game_call<GameFn::picture_cache_add>(picture, guest_text("SHIP.GIF"));
  shutdown();
  for (const auto global : {RenderBuffers::work_buffer, RenderBuffers::depth_buffer,
                            RenderBuffers::depth_size, DepthBuffer::base, CacheLists::pictures})
    EXPECT_EQ(global.get(), 0u);
  EXPECT_TRUE(live_heap_blocks().empty());
  const auto frees = g_shell_fakes.frees.size();
  // The first shutdown left the pointers at 0, so the second finds nothing to free and the count
  // stays the same.
  shutdown();
  EXPECT_EQ(g_shell_fakes.frees.size(), frees);
}

TEST_F(RenderBufferTest, DrawFlagSettersOrInBitsOrSetTheWord) {
  game_call<GameFn::model_reset_draw_flags>(5u);
  EXPECT_EQ(ObjectWorkArea::global_draw_flags.get(), 5u);
  // Setting ors: 5 | 0x4000 = 0x4005, and 0x4001 adds no new bit. Resetting stores the whole word,
  // so 0 clears it.
  game_call<GameFn::model_set_draw_flags>(0x4000u);
  game_call<GameFn::model_set_draw_flags>(0x4001u);
  EXPECT_EQ(ObjectWorkArea::global_draw_flags.get(), 0x4005u);
  game_call<GameFn::model_reset_draw_flags>(0u);
  EXPECT_EQ(ObjectWorkArea::global_draw_flags.get(), 0u);
}

TEST_F(RenderBufferTest, ViewResetPutsTheSavedViewBackAndSizesTheDepthBuffer) {
  wr32(kScreenFrame, 0x00200000);
  SavedView::width.set(320);
  SavedView::height.set(200);
  // Row 40, column 160 of a frame 640 bytes wide: offset 25,760, which the reset adds to the
  // frame's address to get the first pixel.
  SavedView::frame_offset.set(640 * 40 + 160);
  // Aspect, pixel size, colour mode and pitch start at values other than those the reset must
  // store.
  kRenderWindow.aspect().set(2.5);
  kRenderWindow.bytes_per_pixel().set(7);
  kRenderWindow.colour_mode().set(1);
  kRenderWindow.pitch().set(1280);
  game_call<GameFn::render_view_reset>();
  EXPECT_EQ(kRenderWindow.first_pixel().get(), 0x00200000u + 640 * 40 + 160);
  EXPECT_EQ(kRenderWindow.aspect().get(), 1.0);
  EXPECT_EQ(kRenderWindow.bytes_per_pixel().get(), 1u);
  EXPECT_EQ(kRenderWindow.colour_mode().get(), 0u);
  EXPECT_EQ(kRenderWindow.pitch().get(), 640u);
  EXPECT_EQ(kRenderWindow.width().get(), 320u);
  EXPECT_EQ(kRenderWindow.height().get(), 200u);
  expect_depth_buffer(256'000);
  EXPECT_TRUE(recorder_.calls().empty());
  shutdown();
}

TEST_F(RenderBufferTest, AViewResetThatCannotResizeEndsThroughTheFatalExitWithoutAReport) {
  ASSERT_EQ(startup(), 0u);
  // Drops the two calls that startup recorded, so that the list compared below holds the fatal
  // path alone.
  recorder_.clear();
  // A waiting key that the fatal exit must leave in the queue: it is still available at the end,
  // along with no print and no log entry.
  rt_push_key(0x1C0D);
  SavedView::width.set(320);
  SavedView::height.set(200);
  g_shell_fakes.alloc_fails = true;
  // The check runs inside the first shutdown call, because the final state alone could not show
  // that the heap was emptied before the mouse was touched.
  recorder_.fake(GameFn::mouse_call, 0, [](const RecordedCall&) {
    // The 3D view and the caches are gone first.
    EXPECT_TRUE(live_heap_blocks().empty());
    return 0u;
  });
  EXPECT_EQ(exit_code_of([] { game_call<GameFn::render_view_reset>(); }), 1);
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::mouse_call, {}},
                                                          {GameFn::video_shutdown, {}},
                                                          {GameFn::remove_timer, {}},
                                                          {GameFn::exit, {1}}}));
  EXPECT_TRUE(g_service_fakes.prints.empty());
  EXPECT_EQ(rt_key_available(), 1);
  EXPECT_EQ(log_count("game fatal"), 0u);
}

}  // namespace
