// The cursor sets loaded from loose files of a game root through the real
// resource layer, the library's heap and the mouse layer's software cursor;
// only the bitmap conversion, not built yet, is a stand-in doing what it
// promises.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/crt/heap.h"
#include "game/records/cursor_shape_state.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/cursor_resources.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

using State = CursorShapeState;

// Larger than everything the cursors allocate together: a block of this size
// lands where it did before only when all of it was freed again.
constexpr std::uint32_t kHeapProbeBytes = 200000;

std::uint32_t heap_probe() {
  const std::uint32_t block = crt_malloc(kHeapProbeBytes);
  crt_free(block);
  return block;
}

class CursorEndToEnd : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    conversion_.fake(GameFn::bitmap_to_cursor_pixels, 2, [](const RecordedCall& call) {
      convert_bitmap_to_cursor_pixels(call.arguments[0], call.arguments[1]);
      return 0u;
    });
    poke_text(0x4F4643, "ARROWS.CUR");
    poke_text(0x4F464E, "WAIT.CUR");
    add_loose_file("hd/GAME/ARROWS.CUR", "ARROWS.CUR", 0x40,
                   cursor_resource(pointer_set_bitmaps(), kPointerBitmapStep));
    add_loose_file("hd/GAME/WAIT.CUR", "WAIT.CUR", 0x40,
                   cursor_resource(busy_set_bitmaps(), kBusyBitmapStep));
    for (std::uint32_t i = 0; i < State::kPointerShapes; ++i) {
      State::pointer_shape(i).width().set(23);
      State::pointer_shape(i).height().set(37);
    }
    State::cursor_object_id.set(-1);
    wr32(kCursorShapeWidth, 16);
    wr32(kCursorShapeHeight, 16);
    wr32(kCursorShapePixels, kImageCursorPixels);
  }

 private:
  GameCallRecorder conversion_;
};

TEST_F(CursorEndToEnd, LoadedFromLooseFilesUsedAndShutDownTheStartUpShapeAndTheHeapAreBack) {
  const std::uint32_t probe = heap_probe();

  game_call<GameFn::cursor_startup>();
  ASSERT_NE(State::pixel_buffer.get(), 0u);
  EXPECT_EQ(rd16(State::busy_shape(14).image().get() + 2 * 1023),
            cursor_pixel(busy_set_bitmaps()[14].pixels[1023]));
  EXPECT_EQ(game_call<GameFn::push_pop_cursor>(1), 1u);
  game_call<GameFn::set_cursor_kind>(2, 1);
  EXPECT_EQ(rd32(kCursorShapePixels), State::pointer_shape(5).image().get());
  EXPECT_EQ(rd32(kCursorHideCount), 0u) << "the cursor is shown";
  game_call<GameFn::cursor_shutdown>();

  EXPECT_TRUE(g_service_fakes.fatals.empty());
  EXPECT_EQ(rd32(kCursorShapeWidth), 16u);
  EXPECT_EQ(rd32(kCursorShapeHeight), 16u);
  EXPECT_EQ(rd32(kCursorShapePixels), kImageCursorPixels);
  EXPECT_EQ(State::pixel_buffer.get(), 0u);
  EXPECT_EQ(heap_probe(), probe) << "every block was freed";
  EXPECT_EQ(rt_dos_open_file_count(), 0);
}

}  // namespace
