/*
 * Runs the clear, fill and clip routines on guest memory and compares the bytes and calls they
 * leave with expected ones. The fixture stores pitch and frame address where the routines look for
 * them, fills the frame with a marker byte and puts a recorder in place of the routines they call.
 * A test then reads the frame back together with the 16 bytes after it, so a write past the end
 * shows as well as a wrong pixel.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/support/bytes.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kFrame = 0x00300000;
constexpr std::uint32_t kPitch = 640;
constexpr std::uint8_t kUntouched = 0xEE;

// The frame routines over a frame of bytes 0xEE (and 16 more after it), with
// the screen layer's routines recorded.
class ScreenRoutines : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    // A test that wants another row length overwrites this word before its call.
    wr32(0x505340, kPitch);
    wr32(0x50534C, kFrame);
    poke_bytes(kFrame, Bytes(kFrameBytes + 16, kUntouched));
    // The number is how many arguments the recorder keeps for a call: four for a rectangle, none
    // for the flush, one for the clip address.
    recorder_.fake(GameFn::mark_rect_dirty, 4);
    recorder_.fake(GameFn::rt_hook_hr_flush, 0);
    recorder_.fake(GameFn::set_clip_rect, 1);
  }

  static Bytes frame() { return peek_bytes(kFrame, kFrameBytes + 16); }

  GameCallRecorder recorder_;
};

}  // namespace

TEST_F(ScreenRoutines, ClearScreenFillsTheFrameMarksItDirtyAndFlushesIt) {
  game_call<GameFn::clear_screen>(0x1237u);  // the colour is a byte
  Bytes expected(kFrameBytes, 0x37);
  expected.resize(kFrameBytes + 16, kUntouched);
  EXPECT_EQ(frame(), expected);
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{{GameFn::mark_rect_dirty, {0, 0, 639, 479}},
                                       {GameFn::rt_hook_hr_flush, {}}}));
}

TEST_F(ScreenRoutines, FillScreenRectFillsItsRowsAndColumnsInclusively) {
  struct Case {
    std::int32_t x1, y1, x2, y2;
  };
  // With pitch 640 the first case covers bytes 1290 to 1292 and 1930 to 1932, since 2 * 640 + 10 =
  // 1290.
  for (const Case& c : {Case{10, 2, 12, 3}, Case{0, 0, 639, 0}, Case{5, 479, 5, 479},
                        Case{7, 4, 6, 9},      // rows of no bytes
                        Case{7, 4, 2, 9},      // rows of a negative length
                        Case{1, 9, 3, 8}}) {   // no rows
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    // The bytes filled by the case before would otherwise still be there.
    poke_bytes(kFrame, Bytes(kFrameBytes + 16, kUntouched));
    game_call<GameFn::fill_screen_rect>(c.x1, c.y1, c.x2, c.y2, 0x105u);
    Bytes expected(kFrameBytes + 16, kUntouched);
    // Both ends are included, and a reversed range runs no step, so the last three cases expect an
    // untouched frame.
    for (std::int32_t y = c.y1; y <= c.y2; ++y)
      for (std::int32_t x = c.x1; x <= c.x2; ++x) expected[y * kPitch + x] = 0x05;
    EXPECT_EQ(frame(), expected);
  }
  EXPECT_TRUE(recorder_.calls().empty());  // no dirty marking
}

TEST_F(ScreenRoutines, FillScreenRectFollowsThePitch) {
  wr32(0x505340, 1000);
  game_call<GameFn::fill_screen_rect>(3, 1, 4, 2, 9u);
  Bytes expected(kFrameBytes + 16, kUntouched);
  // Row 1 starts at byte 1000 and row 2 at 2000; a fixed 640 would put the first byte at 643.
  for (const std::uint32_t at : {1003u, 1004u, 2003u, 2004u}) expected[at] = 9;
  EXPECT_EQ(frame(), expected);
}

TEST_F(ScreenRoutines, SetClipBoundsStoresTheBoundsAndHandsThemOn) {
  game_call<GameFn::set_clip_bounds>(8u, 16u, 631u, 0xFFFFFFFFu);
  for (const auto& [offset, value] :
       {std::pair{0u, 8u}, std::pair{4u, 16u}, std::pair{8u, 631u}, std::pair{12u, 0xFFFFFFFFu}})
    EXPECT_EQ(rd32(0x5896B4 + offset), value);
  // The clip routine is handed the address of the four stored words, not their values.
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{{GameFn::set_clip_rect, {0x5896B4}}}));
}
