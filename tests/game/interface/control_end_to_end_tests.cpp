/*
 * Runs a whole modal dialog with two buttons, from scripted mouse readings to pixels in video
 * memory and the returned answer. The buttons are created over a patterned scene, and the script
 * clicks the second one twice: its callback goes on after the first click and ends the dialog with
 * 7 after the second. Destroying the buttons must then bring back the scene, the cursor depth and
 * an empty heap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/records/ui_control.h"
#include "game/records/cursor_shape_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

using ControlEndToEnd = ControlTest;

constexpr std::int16_t kButtonWidth = 8;
constexpr std::int16_t kButtonHeight = 6;
constexpr std::uint8_t kTransparent = 0x0D;

// A bitmap of one colour with a transparent first pixel, at `address`.
std::uint32_t poke_plain_bitmap(std::uint32_t address, std::uint8_t colour) {
  // The header is width and height as 16-bit little-endian words; 48 pixel bytes follow, 52 bytes
  // in all.
  std::vector<std::uint8_t> bytes = {kButtonWidth, 0, kButtonHeight, 0};
  bytes.resize(4 + kButtonWidth * kButtonHeight, colour);
  bytes[4] = kTransparent;
  poke_bytes(address, bytes);
  return address;
}

std::vector<std::uint8_t> frame_bytes() {
  return peek_bytes(VideoFixture::kFrame, VideoFixture::kWidth * VideoFixture::kHeight);
}

// The colour shown in video memory at the button's second pixel of its
// first row.
std::uint8_t shown_at(std::int32_t x, std::int32_t y) {
  // One to the right of x, because the bitmap's first pixel is transparent and shows the scene.
  return VideoFixture::video_row(static_cast<std::uint32_t>(y))[static_cast<std::size_t>(x) + 1];
}

}  // namespace

TEST_F(ControlEndToEnd, AClickOnTheSecondButtonEndsTheDialogWithItsCallbacksAnswer) {
  // The pattern varies with x and y, so a background restored in the wrong place can be noticed.
  for (std::uint32_t y = 0; y < VideoFixture::kHeight; ++y)
    for (std::uint32_t x = 0; x < VideoFixture::kWidth; ++x)
      wr8(kFrame + y * VideoFixture::kWidth + x, static_cast<std::uint8_t>(x ^ (y * 3)));
  const std::vector<std::uint8_t> scene = frame_bytes();

  const std::uint32_t normal = poke_plain_bitmap(kControlTestData, 0x21);
  const std::uint32_t pressed = poke_plain_bitmap(kControlTestData + 0x100, 0x22);
  const std::uint32_t inactive = poke_plain_bitmap(kControlTestData + 0x200, 0x23);
  std::vector<std::uint8_t> seen_by_callback;
  int clicks = 0;
  // Reads video memory, not the frame, so it proves the pressed picture was on screen before the
  // callback ran.
  const std::uint32_t on_click = routine([&](std::uint32_t button, std::uint32_t, std::uint32_t) {
    seen_by_callback.push_back(
        shown_at(UiControl(button).left().get(), UiControl(button).top().get()));
    return ++clicks == 1 ? -1 : 7;
  });
  // Differs from 7, so a click that reached the wrong button would show in the dialog's answer.
  const std::uint32_t first_click =
      routine([](std::uint32_t, std::uint32_t, std::uint32_t) { return 1; });
  std::uint32_t buttons[2];
  const std::int32_t left[2] = {100, 200};
  for (const int i : {0, 1}) {
    buttons[i] = game_call<GameFn::mem_alloc_3>(kButtonBytes, 0u, 0u);
    // Right and bottom edges are inclusive, hence the -1: the second button covers 200 to 207 by
    // 100 to 105, which contains the scripted point (203, 102).
    game_call<GameFn::create_button>(buttons[i], kScreenRoot, left[i], 100,
                                     left[i] + kButtonWidth - 1, 100 + kButtonHeight - 1, normal,
                                     pressed, inactive, i == 0 ? first_click : on_click);
    // Over a scene the buttons keep what lies under them.
    UiControl(buttons[i]).add_flags(kControlKeepsBackground | kControlMoved);
  }

  std::vector<std::uint8_t> shown_between_clicks;
  g_dialog_fakes.mouse = {{10, 10},   {150, 150},         {203, 102}, {203, 102, 0, 1, 1},
                          {203, 102}, {203, 102, 0, 1, 1}};
  g_dialog_fakes.after_mouse_read = [&](unsigned reads) {
    // By the fifth reading the first click has been handled, so the normal colour must be back.
    if (reads == 5) shown_between_clicks.push_back(shown_at(200, 100));
  };
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::run_modal_dialog>(0u, 1u)), 7);
  EXPECT_EQ(seen_by_callback, (std::vector<std::uint8_t>{0x22, 0x22}));
  EXPECT_EQ(shown_between_clicks, std::vector<std::uint8_t>{0x21});
  EXPECT_EQ(shown_at(100, 100), 0x21);
  EXPECT_EQ(shown_at(200, 100), 0x22);  // the answer left the pressed look
  EXPECT_EQ(VideoFixture::video_row(100)[100], scene[100 * 640 + 100]);  // transparent pixel
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 1);  // the pointer is still over the button

  for (const std::uint32_t button : buttons) {
    // Destroying comes before the release because it still works on the control's memory.
    game_call<GameFn::destroy_control_group>(button);
    game_call<GameFn::mem_release>(button);
  }
  EXPECT_EQ(CursorShapeState::stack_depth.get(), 0);
  EXPECT_EQ(frame_bytes(), scene);
  EXPECT_TRUE(live_heap_blocks().empty());
}
