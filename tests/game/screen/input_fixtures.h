// What the tests of the mouse and keyboard layer start from: the data
// image's values, poked where the game finds them, the cursor shapes, and a
// picture in video memory for the software cursor to go over.
#pragma once

#include <cstdint>
#include <vector>

// The data image's own cursor shape: 16 x 16, hot spot (0, 0).
inline constexpr std::uint32_t kImageShapeSize = 16;

// The cursor word of shape pixel `index`: transparent pixels, pixels that
// draw a colour and pixels that mix the old byte in, in turn.
std::uint16_t cursor_word(std::uint32_t index);
// What video memory shows of `old` under a pixel with cursor word `word`.
inline std::uint8_t cursor_over(std::uint8_t old, std::uint16_t word) {
  return static_cast<std::uint8_t>((old & word) ^ (word >> 8));
}

// `screen` (640 x 480 bytes) with the shape of `width` x `height` pixels
// (cursor_word of each) drawn over it from (left, top), cut at the edges.
std::vector<std::uint8_t> with_cursor(std::vector<std::uint8_t> screen, std::uint32_t width,
                                      std::uint32_t height, std::int32_t left, std::int32_t top);

// Makes the shape of `width` x `height` pixels at `pixels` (cursor_word of
// each pixel, row by row) the cursor shape, its hot spot at (hot_x, hot_y).
void poke_cursor_shape(std::uint32_t width, std::uint32_t height, std::int32_t hot_x,
                       std::int32_t hot_y, std::uint32_t pixels);

// MouseState as the image holds it: button bits 1 (left) and 2 (right), the
// image's own shape, the cursor shown and not drawn; and the data selector
// in the word that the timer's installation fills, which the mouse handler
// loads.
void poke_mouse_image();

// A key of the image's two key-word tables.
struct ImageKey {
  std::uint8_t code;
  std::uint16_t unshifted;
  std::uint16_t shifted;
};
// 'a', 'b', '1', '2', '3', Enter, Space and the keypad's cursor up; the
// table entries of every other code are 0.
inline constexpr ImageKey kImageKeys[] = {
    {0x1E, 0x1E61, 0x1E41}, {0x30, 0x3062, 0x3042}, {0x02, 0x0231, 0x0221},
    {0x03, 0x0332, 0x0340}, {0x04, 0x0433, 0x0423}, {0x1C, 0x1C0D, 0x1C0D},
    {0x39, 0x3920, 0x3920}, {0x48, 0x4800, 0x4838},
};

// The keyboard's globals as the image holds them: both replaced handlers
// recorded as none (0xFFFFFFFF) and the key words of kImageKeys.
void poke_keyboard_image();

// Fills the frame with a pattern and flushes it to video memory, which then
// shows it; answers it. After the video fixture's start.
std::vector<std::uint8_t> show_test_picture();
