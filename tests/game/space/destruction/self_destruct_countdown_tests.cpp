/*
 * Checks the readout and warning sounds of a running self-destruct by driving the real
 * space_draw_hud_texts against recorded neighbours. Each frame puts the deadline in
 * kSpaceLeaveRequest at an offset from kNow, runs one pass, then reads the recorded calls:
 * pictures drawn, sounds played or scheduled, and ship_destroy. Earlier calls are forgotten before
 * the pass, so an expectation sees one frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/destruction/destruction_test.h"

namespace {

class SelfDestructCountdownTest : public DestructionTest {
 protected:
  static constexpr std::uint32_t kOtherPicture = 0x2000;

  void SetUp() override {
    DestructionTest::SetUp();
    // With ship_destroy faked, passing the end shows up as a recorded call and throws no debris.
    for (const GameFn neighbour :
         {GameFn::ship_destroy, GameFn::draw_picture_clipped, GameFn::mark_rect_dirty})
      fake_neighbour(neighbour);
    player = add_player();
    // One second a unit; tenths below 10 seconds, whole seconds above.
    wrf64(0x4F9AF7, 291.0);
    wrf64(0x4F9AFF, 10.0);
    poke_text(0x4F9B0F, "%.1f");
    poke_text(0x4F9B07, "%.0f");
    poke_text(0x4F9B18, "%d");
    const float bounds[] = {6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f};
    for (std::uint32_t i = 0; i < 6; ++i) wrf32(0x4F9B1D + 4 * i, bounds[i]);
    // The table has 129 words: 460 is 4 * 115 and 512 is 4 * 128, so the last word is item 128.
    const std::uint32_t pictures = allocate(516);
    for (std::uint32_t d = 0; d < 10; ++d) wr32(pictures + 460 + 4 * d, 0x1000 + d);
    wr32(pictures + 512, kOtherPicture);
    mode7_screen().bitmap_items().set(pictures);
    serve_bitmap_bundle(kPanelBitmapBundle, 129);
    SpaceFrameState::current_view.set(3);
  }

  // One frame with `left` clock units to the end.
  void frame_with(std::int32_t left) {
    kSpaceLeaveRequest.set(static_cast<std::int32_t>(kNow) + left);
    forget_calls();
    game_call<GameFn::space_draw_hud_texts>();
  }

  // The characters drawn, '?' for the other picture.
  std::string drawn() const {
    std::string text;
    std::int32_t x = 150;
    for (const NeighbourCall& call : calls_of(GameFn::draw_picture_clipped)) {
      EXPECT_EQ(static_cast<std::int16_t>(call.arguments[0]), x);
      EXPECT_EQ(static_cast<std::int16_t>(call.arguments[1]), 439);
      x += 14;
      const std::uint32_t picture = call.arguments[2];
      // A picture of 0 would also come out as '0' here, because only the low byte of the sum
      // survives; a test that expects 0 must compare the raw pictures.
      text += picture == kOtherPicture ? '?' : static_cast<char>('0' + picture - 0x1000);
    }
    return text;
  }

  ShipRecord player{0};
};

TEST_F(SelfDestructCountdownTest, DrawsAllEightPlacesWithBlanksAfterTheText) {
  frame_with(291 * 123);
  EXPECT_EQ(drawn(), "123?????");
  // Integer division gives 2764 units, or 9.498 seconds, which the tenths format rounds to 9.5;
  // the point is drawn with the other picture.
  frame_with(291 * 95 / 10);
  EXPECT_EQ(drawn(), "9?5?????");
  EXPECT_EQ(calls_of(GameFn::mark_rect_dirty).size(), 1u);

  SpaceFrameState::current_view.set(2);
  frame_with(291);
  EXPECT_TRUE(calls_of(GameFn::draw_picture_clipped).empty());
}

// The digits 0 to 9 are items 115 to 124 of the mode-7 bundle, the other
// character item 128. The screen's table holds them all past a bundle of
// 118 items here: what the bundle does not hold is drawn as nothing (0).
TEST_F(SelfDestructCountdownTest, PicturesPastTheBundlesItemsShowNothing) {
  // Items 0 to 117 remain, so digits 0, 1 and 2 (115 to 117) still have pictures, while 3 (118)
  // and the blanks (128) do not.
  serve_bitmap_bundle(kPanelBitmapBundle, 118);
  frame_with(291 * 123);
  std::vector<std::uint32_t> pictures;
  for (const NeighbourCall& call : calls_of(GameFn::draw_picture_clipped))
    pictures.push_back(call.arguments[2]);
  EXPECT_EQ(pictures, (std::vector<std::uint32_t>{0x1001, 0x1002, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SelfDestructCountdownTest, DestroysThePlayersShipOnceWhenTheClockPassesTheEnd) {
  frame_with(0);
  EXPECT_TRUE(calls_of(GameFn::ship_destroy).empty());
  EXPECT_NE(kSpaceLeaveRequest.get(), 0);

  // One unit past the end is enough, while exactly on it the ship survives. The readout is then a
  // lone 0, without tenths.
  frame_with(-1);
  ASSERT_EQ(calls_of(GameFn::ship_destroy).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::ship_destroy)[0].arguments[0], player.address());
  EXPECT_NE(player.flag_byte(2).get() & 0x08, 0);
  EXPECT_EQ(kSpaceLeaveRequest.get(), 0);
  EXPECT_EQ(drawn(), "0???????");
}

TEST_F(SelfDestructCountdownTest, WarningSoundsInTheirWindows) {
  struct Case {
    std::int32_t left;
    std::vector<std::int32_t> played;
    std::vector<std::vector<std::uint32_t>> scheduled;
  };
  // The cases are about 5.5, 3.5 and 1.5 seconds, inside the 6-5, 4-3 and 2-1 bounds; exactly 5
  // and 7 seconds stay silent.
  for (const Case& c : {Case{291 * 55 / 10, {}, {{88, 291, 0}}}, Case{291 * 5, {}, {}},
                        Case{291 * 35 / 10, {87}, {}}, Case{291 * 15 / 10, {89}, {}},
                        Case{291 * 7, {}, {}}}) {
    SCOPED_TRACE(c.left);
    frame_with(c.left);
    EXPECT_EQ(played(), c.played);
    EXPECT_EQ(scheduled(), c.scheduled);
  }
}

}  // namespace
