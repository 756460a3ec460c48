/*
 * Moves a triangle's two edges down one row at a time for the span routine that draws it. An
 * advance finds the current `EdgeRecord` through the span state, checks that the remaining rows
 * fit the drawing buffer, counts one row off and moves the edges. It then calls the step or turn
 * routine named in the span state, which does the same for the left edge's light, fog and texture.
 * The record carries the progress from call to call, so it must be set up and both routine slots
 * filled before the first advance.
 */
#include "game/render3d/edge_stepping.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/records/render_object_records.h"
#include "game/records/render_window.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

constexpr std::uint32_t kEdgeColourRowBytes = 256;

// Adds a 32-bit step to a fraction; true when it carried.
bool add_fraction(GuestField<std::uint32_t> fraction, std::uint32_t step) {
  const std::uint32_t before = fraction.get();
  fraction.set(before + step);
  // The unsigned sum wrapped exactly when it is below the old value: 0xC0000000 + 0x80000000 gives
  // 0x40000000, a carry, while a step of 0 never carries.
  return before + step < before;
}

void step_colour_row_walk(const ColourRowWalk& walk) {
  const bool carried = add_fraction(walk.fraction(), walk.step().fraction().get());
  // The fraction only moves upwards, so going back a quarter row per step takes a whole step of
  // -256 with a fraction step of 0xC0000000: three steps in four carry and cancel the -256.
  const std::uint32_t rows =
      static_cast<std::uint32_t>(walk.step().whole().get()) + (carried ? kEdgeColourRowBytes : 0);
  walk.row().set(walk.row().get() + rows);
}

// Replaces the position reached so far with M's own and overwrites the first part's step, which is
// gone afterwards.
void turn_colour_row_walk(const ColourRowWalk& walk) {
  walk.step().fraction().set(walk.step_2().fraction().get());
  walk.step().whole().set(walk.step_2().whole().get());
  walk.fraction().set(walk.fraction_of_m().get());
  walk.row().set(walk.row_of_m().get());
}

void step_texture(const EdgeRecord& edge) {
  const bool u_carried = add_fraction(edge.u_fraction(), edge.u_step().fraction().get());
  const bool v_carried = add_fraction(edge.v_fraction(), edge.v_step().fraction().get());
  // Guest address arithmetic: modulo 2^32.
  std::uint32_t texels =
      static_cast<std::uint32_t>(edge.v_step().texel_step().get()) + (u_carried ? 1 : 0);
  // A carry in v is worth one row of the picture, a carry in u one byte; both can fall in the same
  // step.
  if (v_carried) texels += static_cast<std::uint32_t>(edge.v_step().row_length().get());
  edge.texel().set(edge.texel().get() + texels);
}

void turn_texture(const EdgeRecord& edge) {
  edge.u_step().fraction().set(edge.u_step_2().fraction().get());
  edge.v_step().fraction().set(edge.v_step_2().fraction().get());
  edge.v_step().texel_step().set(edge.v_step_2().texel_step().get());
  edge.v_step().row_length().set(edge.v_step_2().row_length().get());
  edge.u_fraction().set(edge.u_fraction_of_m().get());
  edge.v_fraction().set(edge.v_fraction_of_m().get());
  edge.texel().set(edge.texel_of_m().get());
}

EdgeRecord current_edge_record() { return EdgeRecord{SpanState::edge_record.get()}; }

// The advance has already moved xl and any depth, so only the attributes in the set are stepped
// here.
template <PolygonAttributes Set>
void step_left_edge() {
  const EdgeRecord edge = current_edge_record();
  if constexpr (Set.light) step_colour_row_walk(edge.light());
  if constexpr (Set.fog) step_colour_row_walk(edge.fog());
  if constexpr (Set.texture) step_texture(edge);
}

template <PolygonAttributes Set>
void turn_left_edge() {
  const EdgeRecord edge = current_edge_record();
  // The advance does not touch xl on the row of M when the left edge turns, so every turn routine
  // has to set it, the one for the empty set included.
  edge.xl().set(edge.x_of_m().get());
  if constexpr (Set.light) turn_colour_row_walk(edge.light());
  if constexpr (Set.fog) turn_colour_row_walk(edge.fog());
  if constexpr (Set.texture) turn_texture(edge);
}

constexpr PolygonAttributes kSetLft{.fog = true, .light = true, .texture = true};
constexpr PolygonAttributes kSetLt{.fog = false, .light = true, .texture = true};
constexpr PolygonAttributes kSetFt{.fog = true, .light = false, .texture = true};
constexpr PolygonAttributes kSetT{.fog = false, .light = false, .texture = true};
constexpr PolygonAttributes kSetLf{.fog = true, .light = true, .texture = false};
constexpr PolygonAttributes kSetL{.fog = false, .light = true, .texture = false};
constexpr PolygonAttributes kSetNone{};

enum class EdgeSide { right, left };
enum class EdgeDepth { moved, kept };

// Calls the left-edge routine named at `slot` through the map, with the
// advance's own entry as the return address.
void call_left_edge_routine(GameFn advance, GuestField<std::uint32_t> slot) {
  const std::uint32_t entry = guest_address_of(advance);
  game_call_address_from(entry, entry, slot.get());
}

// Whether the rows the triangle still has after the current one lie within
// the drawing buffer: the current row is the span state's screen row, and
// rows 1 + rows 2 - 1 rows follow it. Counts come from the scan set-up, but
// the record lies in guest memory: a negative count, or one that would take a
// row past the buffer's last, ends the triangle rather than drawing outside
// the frame.
bool rows_fit_frame(const EdgeRecord& edge) {
  // Widened to 64 bits so that neither the sum of the counts nor its product with the pitch can
  // overflow.
  const std::int64_t rows_1 = edge.rows_1().get();
  const std::int64_t rows_2 = edge.rows_2().get();
  const std::int64_t pitch = kCamera.line_pitch().get();
  const std::int64_t height = kCamera.buffer_height().get();
  if (rows_1 < 0 || rows_2 < 0 || pitch <= 0 || height <= 0) return false;
  const std::uint32_t origin = kRenderWindow.first_pixel().get() +
                               static_cast<std::uint32_t>(kCamera.view_offset().get());
  // Guest addresses wrap: a screen row above the buffer lies far below it.
  const std::int64_t offset = SpanState::screen_row.get() - origin;
  const std::int64_t rows_after = std::max<std::int64_t>(rows_1 + rows_2 - 1, 0);
  // With a pitch of 640 and 480 rows, a current row at offset 300800 (row 470) with counts 4 and 6
  // has 9 rows to follow: 300800 + 5760 is below 307200 and passes. Counts 4 and 7 reach 307200
  // exactly and fail.
  return offset + rows_after * pitch < height * pitch;
}

// Counts 3 and 2 show the sequence: two calls step along the first slopes, the third lands on the
// row of M, the fourth steps along the second slopes, and the fifth returns 0. That makes 3 + 2 -
// 1 rows after the one current at the start.
template <GameFn Self, EdgeSide Side, EdgeDepth Depth>
std::uint32_t advance_edges() {
  const EdgeRecord edge = current_edge_record();
  // Comes before the first write, so a refused record is left unchanged.
  if (!rows_fit_frame(edge)) return 0;
  const auto move_depth = [&] {
    if constexpr (Depth == EdgeDepth::moved)
      edge.depth().set(edge.depth().get() + static_cast<std::uint32_t>(edge.depth_step().get()));
  };
  // Both edges one row down their current slopes, the left edge's values with them.
  const auto step_along = [&](GuestField<std::int32_t> left_slope,
                              GuestField<std::int32_t> right_slope) {
    edge.xl().set(wrapping_add(edge.xl().get(), left_slope.get()));
    edge.xr().set(wrapping_add(edge.xr().get(), right_slope.get()));
    move_depth();
    call_left_edge_routine(Self, SpanState::left_step_routine);
    return 1u;
  };
  const std::int32_t rows_1 = edge.rows_1().get();
  if (rows_1 > 0) {
    edge.rows_1().set(rows_1 - 1);
    if (rows_1 - 1 > 0) {
      return Side == EdgeSide::right ? step_along(edge.slope_tb(), edge.slope_tm())
                                     : step_along(edge.slope_tm(), edge.slope_tb());
    }
    // Without a second part the triangle ends at M, and no turn is made.
    if (edge.rows_2().get() == 0) return 0;
    // The row of M: the edge that turns there starts exactly at M.
    if constexpr (Side == EdgeSide::right) {
      // Taken from M rather than stepped, so rounding gathered along the upper edge does not reach
      // the lower one. The left edge runs straight on here and needs its step routine, not the
      // turn.
      edge.xr().set(edge.x_of_m().get());
      edge.xl().set(wrapping_add(edge.xl().get(), edge.slope_tb().get()));
      move_depth();
      call_left_edge_routine(Self, SpanState::left_step_routine);
    } else {
      edge.xr().set(wrapping_add(edge.xr().get(), edge.slope_tb().get()));
      if constexpr (Depth == EdgeDepth::moved) {
        // Depth belongs to the left edge, so it turns with it: M's depth now, the second part's
        // step from the next row on.
        edge.depth().set(edge.depth_of_m().get());
        edge.depth_step().set(edge.depth_step_2().get());
      }
      call_left_edge_routine(Self, SpanState::left_turn_routine);
    }
    return 1;
  }
  // A record that starts with rows 1 at 0 comes straight here and never passes through a turn, so
  // its left-edge values and steps must already be those of the second part.
  const std::int32_t rows_2 = edge.rows_2().get();
  if (rows_2 == 0) return 0;
  edge.rows_2().set(rows_2 - 1);
  if (rows_2 - 1 == 0) return 0;
  return Side == EdgeSide::right ? step_along(edge.slope_tb(), edge.slope_mb())
                                 : step_along(edge.slope_mb(), edge.slope_tb());
}

}  // namespace

std::uint32_t advance_edges_right() {
  return advance_edges<GameFn::advance_edges_right, EdgeSide::right, EdgeDepth::kept>();
}
std::uint32_t advance_edges_left() {
  return advance_edges<GameFn::advance_edges_left, EdgeSide::left, EdgeDepth::kept>();
}
std::uint32_t advance_edges_right_depth() {
  return advance_edges<GameFn::advance_edges_right_depth, EdgeSide::right, EdgeDepth::moved>();
}
std::uint32_t advance_edges_left_depth() {
  return advance_edges<GameFn::advance_edges_left_depth, EdgeSide::left, EdgeDepth::moved>();
}

// The step and turn routines put in the span state should be of the same set: an attribute that is
// stepped but not turned would keep the first part's step below M.
void step_left_edge_lft() { step_left_edge<kSetLft>(); }
void step_left_edge_lt() { step_left_edge<kSetLt>(); }
void step_left_edge_ft() { step_left_edge<kSetFt>(); }
void step_left_edge_t() { step_left_edge<kSetT>(); }
void step_left_edge_lf() { step_left_edge<kSetLf>(); }
void step_left_edge_l() { step_left_edge<kSetL>(); }
void step_left_edge_none() { step_left_edge<kSetNone>(); }
void turn_left_edge_lft() { turn_left_edge<kSetLft>(); }
void turn_left_edge_lt() { turn_left_edge<kSetLt>(); }
void turn_left_edge_ft() { turn_left_edge<kSetFt>(); }
void turn_left_edge_t() { turn_left_edge<kSetT>(); }
void turn_left_edge_lf() { turn_left_edge<kSetLf>(); }
void turn_left_edge_l() { turn_left_edge<kSetL>(); }
void turn_left_edge_none() { turn_left_edge<kSetNone>(); }
