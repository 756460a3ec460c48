// The space test bench with the real 640 x 480 frame to draw panels into:
// the frame described as the video start-up leaves it, the drawing state of
// the data image, every pixel the background colour and every row clean.
// Font 0 draws every character as three pixels in a row, font 2 as two.
// Bitmaps are built from strings; regions of the frame read back as strings
// in the same letters, so that a test states its expected pixels as a small
// table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/space/scene/panel_records.h"
#include "tests/game/support/space_test.h"

using PixelRows = std::vector<std::string>;

// Columns `left` to `right` (the first x past the span) of a dirty row.
struct DirtySpan {
  std::int32_t y, left, right;
  friend bool operator==(const DirtySpan&, const DirtySpan&) = default;
};

// The frame's pixels before anything is drawn: '.' in the tables.
inline constexpr std::uint8_t kPanelBackground = '.';

struct ScreenRect {
  std::int32_t x1, y1, x2, y2;
};

class PanelTest : public SpaceTest {
 public:
  // The frame, the fonts and the clean rows as SetUp leaves them, and the
  // frame read back as letters: also for a bench of another kind whose test
  // draws into the frame.
  static void prepare_frame();
  // The frame's pixels in w x h from (x, y): the background '.', capital
  // letters as themselves, the colours that panels draw in by their small
  // letter or digit (the legend in panel_test.cpp), any other value '?'.
  static PixelRows region(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

 protected:
  void SetUp() override;
  // Every pixel the background again and every row clean.
  static void clear_frame();

  // A bitmap of the rows' pixels: each capital letter is its own code as
  // colour, '~' the transparent 0x0D.
  static std::uint32_t make_bitmap(const PixelRows& rows);
  // A width x height bitmap of one letter.
  static std::uint32_t solid_bitmap(std::int32_t width, std::int32_t height, char letter);
  static constexpr std::int32_t kFont0Width = 3;
  static constexpr std::int32_t kFont2Width = 2;

  static void set_rect(const PanelItemRect& rect, std::int32_t x1, std::int32_t y1,
                       std::int32_t x2, std::int32_t y2);
  // A zero-ended text of the game's heap.
  static std::uint32_t make_text(std::string_view text);
  // A zeroed record of the game's heap.
  static std::uint32_t make_item(std::uint32_t bytes) { return allocate(bytes); }

  // Pixels outside w x h from (x, y) that are not the background.
  static std::uint32_t changed_outside(std::int32_t x, std::int32_t y, std::int32_t w,
                                       std::int32_t h);
  // The rows that are dirty, top first.
  static std::vector<DirtySpan> dirty_spans();
  // The spans that marking these rectangles leaves in clean rows: each row's
  // union, widened to multiples of 4.
  static std::vector<DirtySpan> spans_of(const std::vector<ScreenRect>& rects);
};
