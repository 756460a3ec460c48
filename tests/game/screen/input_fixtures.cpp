/*
 * Puts guest memory into a known state for the mouse and keyboard tests and works out the screen
 * they should then see. The same cursor_word formula feeds poke_cursor_shape, which stores the
 * shape for the game, and with_cursor, which draws it on a host copy, so a drawn cursor can be
 * compared byte for byte without a stored image. show_test_picture supplies the background through
 * the game's own dirty-row flush, so the video fixture must already be running.
 */
#include "tests/game/screen/input_fixtures.h"

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/screen/keyboard_state.h"
#include "game/screen/mouse_state.h"
#include "game/screen/timer_interrupt.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/video_fixture.h"

std::uint16_t cursor_word(std::uint32_t index) {
  // Runs from 40h to BFh, so a drawn colour is never 0. Index 2 gives the word 420Fh, and over an
  // old byte of 35h that shows (35h & 0Fh) ^ 42h = 47h.
  const auto colour = static_cast<std::uint16_t>(0x40 + index % 0x80);
  switch (index % 3) {
    case 0: return 0x00FF;  // the old byte shows
    case 1: return static_cast<std::uint16_t>(colour << 8);  // a colour drawn
    default: return static_cast<std::uint16_t>(colour << 8 | 0x0F);  // mixed with the old byte
  }
}

std::vector<std::uint8_t> with_cursor(std::vector<std::uint8_t> screen, std::uint32_t width,
                                      std::uint32_t height, std::int32_t left, std::int32_t top) {
  constexpr std::int64_t kWidth = VideoFixture::kWidth;
  constexpr std::int64_t kHeight = VideoFixture::kHeight;
  for (std::uint32_t row = 0; row < height; ++row) {
    for (std::uint32_t column = 0; column < width; ++column) {
      const std::int64_t x = std::int64_t{left} + column;
      const std::int64_t y = std::int64_t{top} + row;
      // With left = 639 and width = 16 just column 0 survives; without the test, column 1 would
      // land at the start of the next row.
      if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) continue;
      std::uint8_t& pixel = screen[static_cast<std::size_t>(y * kWidth + x)];
      pixel = cursor_over(pixel, cursor_word(row * width + column));
    }
  }
  return screen;
}

void poke_cursor_shape(std::uint32_t width, std::uint32_t height, std::int32_t hot_x,
                       std::int32_t hot_y, std::uint32_t pixels) {
  wr32(kCursorShapeWidth, width);
  wr32(kCursorShapeHeight, height);
  wr32(kCursorHotSpotX, static_cast<std::uint32_t>(hot_x));
  wr32(kCursorHotSpotY, static_cast<std::uint32_t>(hot_y));
  wr32(kCursorShapePixels, pixels);
  for (std::uint32_t i = 0; i < width * height; ++i) wr16(pixels + 2 * i, cursor_word(i));
}

void poke_mouse_image() {
  wr32(kLeftButtonBit, 1);
  wr32(kRightButtonBit, 2);
  poke_cursor_shape(kImageShapeSize, kImageShapeSize, 0, 0, kImageCursorPixels);
  wr32(kCursorHideCount, 0);
  wr32(kCursorDrawn, 0);
  wr16(kTimerDataSelectorWord, kFlatDataSelector);
}

void poke_keyboard_image() {
  // install_keyboard hooks nothing while either offset records a replaced handler, so both must
  // start as none.
  wr32(kReplacedCtrlBreakOffset, kHandlerNotInstalled);
  wr32(kReplacedKeyboardOffset, kHandlerNotInstalled);
  for (const ImageKey& key : kImageKeys) {
    // Entries are two bytes wide and indexed by scan code: 1Eh lies 3Ch bytes into its table.
    wr16(kUnshiftedKeyWords + 2 * key.code, key.unshifted);
    wr16(kShiftedKeyWords + 2 * key.code, key.shifted);
  }
}

std::vector<std::uint8_t> show_test_picture() {
  std::vector<std::uint8_t> picture(VideoFixture::kWidth * VideoFixture::kHeight);
  // Pixel (x, y) holds 7x + 13y modulo 256, so neighbours differ and a misplaced restore shows:
  // (1, 1) holds 20.
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] =
        static_cast<std::uint8_t>(i % VideoFixture::kWidth * 7 + i / VideoFixture::kWidth * 13);
  guest_copy_in(VideoFixture::kFrame, picture.data(), picture.size());
  // The copy above fills the frame alone; the whole area, corners included, has to be marked
  // before the flush brings it to video memory.
  game_call<GameFn::mark_rect_dirty>(0, 0, 639, 479);
  game_call<GameFn::flush_dirty_rows>();
  return picture;
}
