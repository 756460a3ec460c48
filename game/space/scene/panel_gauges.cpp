/*
 * The main draw routine clamps the gauge's two values, picks one of five styles by the flag bytes
 * and draws from the gauge's corner. Four styles are separate routines that leave the marking to
 * gauge_draw; the default bar marks its own area. Most work by covering: the picture shows a full
 * gauge and the part above the value is painted over, so pictures, covers and frames must keep
 * their order. The indicator's redraw and the clearing of two fixed screen areas share the same
 * block fill.
 */
#include "game/space/scene/panel_gauges.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/x87_convert.h"

namespace {

namespace colour {
constexpr std::uint8_t kGaugeBlack = 0;
constexpr std::uint8_t kGaugeStripFirst = 13;
constexpr std::uint8_t kGaugeStripEmpty = 16;
constexpr std::uint8_t kGaugeStripFilled = 35;
constexpr std::uint8_t kGaugeBoxEmpty = 130;
constexpr std::uint8_t kGaugeEmpty = 132;
constexpr std::uint8_t kGaugeBevelInner = 133;
constexpr std::uint8_t kGaugeBevelMiddle = 135;
constexpr std::uint8_t kGaugeShading = 169;
constexpr std::uint8_t kGaugeMark = 173;
constexpr std::uint8_t kGaugePointerLine = 174;
constexpr std::uint8_t kGaugeFrame = 175;
}  // namespace colour

constexpr std::int32_t kMostPercent = 100;
constexpr std::int32_t kMostCells = 10;
// The bars: twenty segments, 5 percent each, one pixel per percent.
constexpr std::int32_t kSegments = 20;
constexpr std::int32_t kPercentPerSegment = 5;
// Five columns of a segment, one per percent, and a gap of one. The last segment, 19, runs from x
// + 114 to x + 118.
constexpr std::int32_t kSegmentPitch = 6;

// The pointer's position is the value over the first double times the
// second, each step rounded to single precision.
constexpr std::uint32_t kPointerDivisor = 0x4F3E29;
constexpr std::uint32_t kPointerFactor = 0x4F3E31;

// A block of the gauge: narrow blocks go column by column, which takes the
// screen layer fewer calls than row by row.
void fill_block(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::uint8_t colour) {
  // Both ends are included. A bar segment 5 wide and 16 high compares 4 with 15 and goes as five
  // columns.
  if (x2 - x1 >= y2 - y1) {
    fill_rect(x1, y1, x2, y2, colour);
    return;
  }
  for (std::int32_t x = x1; x <= x2; ++x) draw_column(x, y1, y2, colour);
}

// The gauge's picture at (x, y); a gauge without one shows none.
void draw_gauge_picture(const GaugeItem& gauge, std::int32_t x, std::int32_t y) {
  if (const std::uint32_t picture = gauge.bitmap().get(); picture != 0)
    draw_bitmap(x, y, picture);
}

// The field's value brought into 0..most and written back.
std::int32_t clamp_stored(const GuestField<std::int32_t>& value, std::int32_t most) {
  const std::int32_t clamped = std::clamp(value.get(), 0, most);
  value.set(clamped);
  return clamped;
}

std::int32_t pointer_position(std::int32_t value) {
  // Each rounding to float can move the result across a whole number before the truncation, so
  // folding the two steps into one could shift the pointer by a column.
  const auto quotient = static_cast<float>(static_cast<long double>(value) /
                                           static_cast<long double>(rdf64(kPointerDivisor)));
  const auto scaled = static_cast<float>(static_cast<long double>(quotient) *
                                         static_cast<long double>(rdf64(kPointerFactor)));
  return x87_truncate<std::int32_t>(scaled);
}

// The pointer at column mx of a bar at (x, y): a bar over the rows above it,
// its shading row, a wedge narrowing down to it and the pointer line.
void draw_pointer(std::int32_t x, std::int32_t y, std::int32_t mx) {
  if (mx > x) fill_block(x - 2, y, mx, y + 6, colour::kGaugeMark);
  // This overwrites the bar's last row and stops at mx - 5, just left of where the wedge's first
  // row begins.
  if (x + 4 <= mx) draw_row(y + 6, x - 2, mx - 5, colour::kGaugeShading);
  for (std::int32_t step = 0; step < 4; ++step)
    if (x + 3 - step < mx) draw_row(y + 6 + step, mx - 4 + step, mx, colour::kGaugeMark);
  draw_column(mx, y, y + 10, colour::kGaugePointerLine);
}

// The strip of segments under the bar showing a system's share.
void draw_sub_strip(std::int32_t x, std::int32_t y, const ShipSystem& system) {
  const std::int32_t share = std::clamp(system.share().get(), 0, kMostPercent);
  // Segment 0 is painted in its own colour whatever the share. The minimum of 1 keeps the loop of
  // empty segments from starting at 0 and covering it.
  const std::int32_t filled = std::max(share / kPercentPerSegment, 1);
  fill_block(x, y + 19, x + 4, y + 23, colour::kGaugeStripFirst);
  for (std::int32_t k = 1; k <= filled; ++k)
    fill_block(x + kSegmentPitch * k, y + 19, x + kSegmentPitch * k + 4, y + 23, colour::kGaugeStripFilled);
  // Segment `filled` was just painted as filled and is now covered, so this loop must come second.
  // A share of 50 gives 10: segments 1 to 9 stay filled and, with segment 0, ten are lit.
  for (std::int32_t k = filled; k < kSegments; ++k)
    fill_block(x + kSegmentPitch * k, y + 19, x + kSegmentPitch * k + 4, y + 23, colour::kGaugeStripEmpty);
  mark_dirty(x, y + 19, x + 119, y + 26);
}

// The default style: the picture shows the full bar; the segments above the
// value B are covered, and the pointer shows A.
void draw_default_bar(const GaugeItem& gauge, std::int32_t x, std::int32_t y) {
  draw_gauge_picture(gauge, x, y);
  const std::int32_t a = gauge.first_value().get();
  const std::int32_t b = gauge.second_value().get();
  // Relies on gauge_draw having brought the value into 0 to 100. With 47, segments 10 to 19 are
  // covered whole and segment 9 from column x + 56 to x + 58, leaving its first two columns. With
  // 100 nothing is covered.
  const std::int32_t full = b / kPercentPerSegment;
  if (full < kSegments) {
    for (std::int32_t k = full + 1; k < kSegments; ++k)
      fill_block(x + kSegmentPitch * k, y, x + kSegmentPitch * k + 4, y + 15, colour::kGaugeEmpty);
    fill_block(x + kSegmentPitch * full + b % kPercentPerSegment, y, x + kSegmentPitch * full + 4,
         y + 15, colour::kGaugeEmpty);
  }
  if (b == 0) fill_block(x - 2, y, x - 1, y + 15, colour::kGaugeBlack);
  // The pointer comes after the covers so that it stands on top of them; a first value of 0 shows
  // none.
  if (a != 0) {
    // The position is the x87's; an indefinite one wraps as the guest's
    // addition does.
    const auto mx = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) +
                                              static_cast<std::uint32_t>(pointer_position(a)));
    draw_pointer(x, y, mx);
  }
  // The strip marks its own rows, y + 19 to y + 26, because the bar's mark below ends at y + 17.
  if ((gauge.flags2().get() & kGaugeSubStrip) != 0 && gauge.system().get() != 0)
    draw_sub_strip(x, y, ShipSystem(gauge.system().get()));
  mark_dirty(x, y, x + 119, y + 17);
}

}  // namespace

void gauge_draw(std::uint32_t gauge_address) {
  const GaugeItem gauge(gauge_address);
  // The clamped values are written back, so a draw also corrects the record. The cell styles
  // narrow them further to 0 to 10: a 50 left in a boxed-cell gauge is 10 after its first draw.
  clamp_stored(gauge.first_value(), kMostPercent);
  clamp_stored(gauge.second_value(), kMostPercent);
  const std::int32_t x = gauge.x().get();
  const std::int32_t y = gauge.y().get();
  const std::uint8_t flags2 = gauge.flags2().get();
  // The order of the tests decides when several style flags are set: twin bar wins over boxed
  // cells, then bevelled cells, then picture cells.
  if ((flags2 & kGaugeTwinBar) != 0) {
    game_call<GameFn::gauge_draw_twin_bar>(gauge_address);
    mark_dirty(x, y, x + 119, y + 19);
  } else if ((gauge.flags().get() & kGaugeBoxedCells) != 0) {
    game_call<GameFn::gauge_draw_boxed_cells>(gauge_address);
    mark_dirty(x, y, x + 125, y + 25);
  } else if ((flags2 & kGaugeBevelCells) != 0) {
    game_call<GameFn::gauge_draw_bevel_cells>(gauge_address);
    mark_dirty(x, y, x + 101, y + 19);
  } else {
    // Two rules left of the gauge, outside its dirty rectangle.
    fill_block(x - 4, y, x - 3, y + 15, colour::kGaugeMark);
    if ((flags2 & kGaugePictureCells) != 0) {
      game_call<GameFn::gauge_draw_cells>(gauge_address);
      mark_dirty(x, y, x + 108, y + 19);
    } else {
      draw_default_bar(gauge, x, y);
    }
  }
}

void gauge_draw_twin_bar(std::uint32_t gauge_address) {
  const GaugeItem gauge(gauge_address);
  const std::int32_t x = gauge.x().get();
  const std::int32_t y = gauge.y().get();
  const std::int32_t a = gauge.first_value().get();
  const std::int32_t b = gauge.second_value().get();
  fill_block(x, y, x + 121, y + 19, colour::kGaugeBlack);
  // Frames are 7 wide at a pitch of 6, so neighbours share a column. The interiors painted next
  // leave a border of one pixel: with a first value of 30 and a second of 50, segments 0 to 9 are
  // framed and 0 to 5 lit. Remainders below 5 are dropped.
  for (std::int32_t k = 0; k < b / kPercentPerSegment; ++k)
    fill_block(x + kSegmentPitch * k, y, x + kSegmentPitch * k + 6, y + 17, colour::kGaugeFrame);
  for (std::int32_t k = 0; k < kSegments; ++k) {
    const std::uint8_t c = k < a / kPercentPerSegment ? colour::kGaugeMark : colour::kGaugeEmpty;
    fill_block(x + kSegmentPitch * k + 1, y + 1, x + kSegmentPitch * k + 5, y + 16, c);
  }
}

void gauge_draw_boxed_cells(std::uint32_t gauge_address) {
  const GaugeItem gauge(gauge_address);
  const std::int32_t x = gauge.x().get();
  const std::int32_t y = gauge.y().get();
  const std::int32_t a = clamp_stored(gauge.first_value(), kMostCells);
  const std::int32_t b = clamp_stored(gauge.second_value(), kMostCells);
  draw_gauge_picture(gauge, x, y);
  // The first value uncovers cells and the second frames them: with 3 and 5, cells 0 to 2 show the
  // picture, 3 to 9 are covered and 0 to 4 are framed.
  for (std::int32_t k = a; k < kMostCells; ++k)
    fill_block(x + 12 * k + 2, y + 2, x + 12 * k + 10, y + 20, colour::kGaugeBoxEmpty);
  for (std::int32_t k = 0; k < b; ++k)
    draw_frame_lines(x + 12 * k, y + 1, x + 12 * k + 12, y + 22, y + 22, colour::kGaugeFrame);
}

void gauge_draw_bevel_cells(std::uint32_t gauge_address) {
  const GaugeItem gauge(gauge_address);
  const std::int32_t x = gauge.x().get();
  const std::int32_t y = gauge.y().get();
  const std::int32_t a = clamp_stored(gauge.first_value(), kMostCells);
  const std::int32_t b = clamp_stored(gauge.second_value(), kMostCells);
  draw_gauge_picture(gauge, x, y);
  for (std::int32_t k = b; k < kMostCells; ++k) {
    const std::int32_t left = x + 10 * k;
    // Three blocks, each a pixel smaller on every side, must go from the outermost in; what stays
    // visible of the outer two forms the bevel.
    fill_block(left + 1, y + 1, left + 9, y + 17, colour::kGaugeEmpty);
    fill_block(left + 2, y + 2, left + 8, y + 16, colour::kGaugeBevelMiddle);
    fill_block(left + 3, y + 3, left + 7, y + 15, colour::kGaugeBevelInner);
  }
  // Here the second value fills and the first marks one cell, unless both agree. With 7 and 4,
  // cells 4 to 9 are covered and the frame runs from x + 60 to x + 70.
  if (a != b && a > 0) {
    const std::int32_t left = x + 10 * (a - 1);
    draw_frame_lines(left, y + 1, left + 10, y + 17, y + 18, colour::kGaugeMark);
  }
}

void gauge_draw_cells(std::uint32_t gauge_address) {
  const GaugeItem gauge(gauge_address);
  const std::int32_t x = gauge.x().get();
  const std::int32_t y = gauge.y().get();
  const std::int32_t b = clamp_stored(gauge.second_value(), kMostCells);
  // The cursor's cell is brought into range but not stored back.
  const std::int32_t a = std::clamp(gauge.first_value().get(), 0, kMostCells);
  for (std::int32_t k = 0; k < b; ++k) {
    draw_gauge_picture(gauge, x + 10 * k, y);
    draw_column(x + 10 * k + 1, y, y + 18, colour::kGaugeBlack);
    // This is the same column as the next cell's left line, so neighbours share it and the last
    // filled cell is closed on its right.
    draw_column(x + 10 * k + 11, y, y + 18, colour::kGaugeBlack);
  }
  // Drawn after the pictures, whose rows at these heights are blackened.
  for (const std::int32_t line : {y - 1, y - 2, y, y + 18, y + 17})
    draw_row(line, x, x + 103, colour::kGaugeBlack);
  for (std::int32_t k = b; k < kMostCells; ++k) {
    fill_block(x + 10 * k, y, x + 10 * k + 9, y + 15, colour::kGaugeBlack);
    // One row and two columns smaller than the black block, which leaves black at the left, right
    // and bottom.
    fill_block(x + 10 * k + 1, y, x + 10 * k + 8, y + 14, colour::kGaugeEmpty);
  }
  if (a != 0) {
    // Cells count from 1 here: a first value of 4 frames x + 31 to x + 40, and 0 frames none.
    const std::int32_t right = x + 10 * a;
    draw_frame_lines(right - 9, y, right, y + 17, y + 17, colour::kGaugeMark);
  }
}

void panel_clear_element(std::uint32_t indicator_address) {
  const PanelIndicator indicator(indicator_address);
  const PanelItemRect rect = indicator.rect();
  const std::int32_t x1 = rect.left().get();
  const std::int32_t y1 = rect.top().get();
  const std::int32_t x2 = rect.right().get();
  const std::int32_t y2 = rect.bottom().get();
  // The two fills differ in size: for columns 100 to 130, on blackens 106 to 124 and off colours
  // 102 to 128. Switching on over an off indicator therefore leaves a ring of its colour four
  // pixels wide.
  if (indicator.on().get() != 0)
    fill_block(x1 + 6, y1 + 6, x2 - 6, y2 - 6, colour::kGaugeBlack);
  else
    fill_block(x1 + 2, y1 + 2, x2 - 2, y2 - 2, static_cast<std::uint8_t>(indicator.colour().get()));
  mark_dirty(x1, y1, x2, y2);
}

void panel_clear_fixed_areas() {
  // The marks below repeat these coordinates and must change with them. The large area goes
  // through fill_rect, the narrow one as four columns.
  fill_block(254, 27, 635, 357, colour::kGaugeBlack);
  fill_block(245, 20, 248, 196, colour::kGaugeBlack);
  mark_dirty(245, 20, 248, 196);
  mark_dirty(254, 27, 635, 357);
}
