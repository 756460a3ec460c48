#include "game/space/scanner/scanner_grid.h"

#include <cmath>

#include "game/binding/game_function.h"
#include "game/space/scanner/scanner_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The panel square, 193 x 193 pixels.
constexpr std::int32_t kSquareLeft = 81, kSquareTop = 28, kSquareRight = 273, kSquareBottom = 220;
constexpr std::int32_t kSquareSide = kSquareRight - kSquareLeft + 1;

// The strip's spans start at these columns, shifted left by the slope.
constexpr std::int32_t kStripSpanLeft = 83, kStripSpanRight = 270;
constexpr std::int32_t kStripFirstRow = 221, kStripLastRow = 266;

struct EdgeLine {
  std::int32_t x1, y1, x2, y2;
};
// The three edges of the cube outside the panel square.
constexpr EdgeLine kEdges[] = {{80, 221, 6, 266}, {198, 266, 272, 221}, {5, 74, 80, 29}};

void erase_strip() {
  for (std::uint32_t j = 0; j < ScannerState::kStripSpans; ++j) {
    const ScannerStrip span = ScannerState::strip(j);
    if (span.row().get() == 0) break;
    game_call<GameFn::fill_hspan>(span.row().get(), span.x1().get(), span.x2().get(),
                                  kScannerBackground);
  }
  game_call<GameFn::memset>(ScannerState::kStripTable, 0u, ScannerState::kStripTableBytes);
}

// The phase after a step, stored as the guest stores it: computed in
// extended precision, rounded to a double, kept as a float.
float stepped_phase(float phase, std::int32_t spacing, long double step) {
  return static_cast<float>(
      static_cast<double>(static_cast<long double>(phase) - spacing * step));
}

// Brings the phase into 0..spacing as steps of the spacing would: down
// while above it, up while below 0. A multiple of the spacing above it
// ends at the spacing, one below 0 at 0.
float wrapped_phase(float phase, std::int32_t spacing) {
  const long double g = spacing;
  long double value = phase;
  if (value > g) {
    const long double rest = std::fmod(value, g);
    value = rest == 0 ? g : rest;
  }
  if (value < 0) {
    const long double rest = std::fmod(value, g);
    value = rest == 0 ? 0 : rest + g;
  }
  return static_cast<float>(value);
}

// The player's movement since the last drawing, old position minus new.
Vec3fValue player_movement(const Vec3fValue& position) {
  const Vec3fValue last = ScannerState::last_position.get();
  const Vec3fValue movement = {x87_float_difference(last[0], position[0]),
                               x87_float_difference(last[1], position[1]),
                               x87_float_difference(last[2], position[2])};
  ScannerState::movement.set(movement);
  return movement;
}

// The movement scrolls the three phases.
void scroll_phases(const Vec3fValue& movement, std::int32_t spacing) {
  const long double per_unit = kGridPhasePerUnit.get();
  const long double steps[3] = {
      movement[0] * per_unit,
      per_unit * movement[2],
      movement[1] / static_cast<long double>(kStripUnitsPerPhase.get()),
  };
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const GuestField<float> phase = ScannerState::phase(axis);
    const float moved = wrapped_phase(stepped_phase(phase.get(), spacing, steps[axis]), spacing);
    phase.set(moved);
    ScannerState::whole_phase(axis).set(x87_truncate<std::int32_t>(moved));
  }
}

void draw_grid_lines(std::int32_t spacing, std::int32_t cells) {
  const std::int32_t across = ScannerState::whole_phase(ScannerState::kPhaseAcross).get();
  const std::int32_t down = ScannerState::whole_phase(ScannerState::kPhaseDown).get();
  for (std::int32_t i = 0; i < cells; ++i) {
    game_call<GameFn::draw_vline>(wrapping_add(kSquareLeft + i * spacing, across), kSquareTop,
                                  kSquareBottom, kScannerLines);
    game_call<GameFn::fill_hspan>(wrapping_add(kSquareTop + i * spacing, down), kSquareLeft,
                                  kSquareRight, kScannerLines);
  }
}

// The strip's lines run along the depth direction; each drawn span is kept
// for erasing, at most kStripSpans of them, and an ending entry follows.
void draw_strip(std::int32_t spacing, std::int32_t cells) {
  const std::int32_t along = ScannerState::whole_phase(ScannerState::kPhaseAlong).get();
  const long double slope = kStripSlope.get();
  std::uint32_t j = 0;
  for (std::int32_t i = 0; i < (cells >> 1) && j < ScannerState::kStripSpans; ++i) {
    const std::int32_t depth = wrapping_add(along >> 1, i * (spacing >> 1));
    const std::int32_t shift = x87_truncate<std::int32_t>(depth * slope);
    const std::int32_t row = wrapping_add(depth, kSquareBottom);
    if (row < kStripFirstRow) continue;
    if (row > kStripLastRow) break;
    const std::int32_t left = wrapping_sub(kStripSpanLeft, shift);
    const std::int32_t right = wrapping_sub(kStripSpanRight, shift);
    const ScannerStrip span = ScannerState::strip(j++);
    span.x1().set(left);
    span.x2().set(right);
    span.row().set(row);
    game_call<GameFn::fill_hspan>(row, left, right, kScannerLines);
  }
  const ScannerStrip end = ScannerState::strip(j);
  end.x1().set(0);
  end.x2().set(0);
  end.row().set(0);
}

void draw_edges() {
  game_call<GameFn::draw_vline>(kSquareLeft, kSquareTop, kSquareBottom, kScannerLines);
  game_call<GameFn::draw_vline>(kSquareRight, kSquareTop, kSquareBottom, kScannerLines);
  game_call<GameFn::fill_hspan>(kSquareTop, kSquareLeft, kSquareRight, kScannerLines);
  game_call<GameFn::fill_hspan>(kSquareBottom, kSquareLeft, kSquareRight, kScannerLines);
  for (const EdgeLine& edge : kEdges)
    game_call<GameFn::draw_line_in_clip>(edge.x1, edge.y1, edge.x2, edge.y2, kScannerLines);
}

}  // namespace

void scanner_draw_grid(std::uint32_t ships, std::uint32_t count) {
  game_call<GameFn::scanner_erase_all_marks>(ships, count);
  game_call<GameFn::fill_screen_rect>(kSquareLeft, kSquareTop, kSquareRight, kSquareBottom,
                                      static_cast<std::uint8_t>(kScannerBackground));
  erase_strip();

  const std::int32_t spacing = ScannerState::scale.grid_spacing().get();
  const Vec3fValue position =
      ShipRecord(ShipList(kShipListPointer.get()).player().get()).position().get();
  const Vec3fValue movement = player_movement(position);
  if (spacing > 0) {
    const std::int32_t cells = kSquareSide / spacing;
    scroll_phases(movement, spacing);
    draw_grid_lines(spacing, cells);
    draw_strip(spacing, cells);
  }
  draw_edges();
  game_call<GameFn::mark_rect_dirty>(ScannerArea::left, ScannerArea::top, ScannerArea::right,
                                     ScannerArea::bottom);
  ScannerState::last_position.set(position);
}
