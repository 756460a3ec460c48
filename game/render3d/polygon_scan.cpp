/*
 * Draws a convex polygon as a fan of triangles, working out for each one the edge slopes and the
 * attribute steps that the span routines consume. scan fills the edge record and, for each
 * triangle, calls sort_triangle, set_up_triangle and, when depth is tested,
 * compute_depth_gradients, before a start_spans variant picks a span routine and enters it. The
 * steps hand over little by argument: corners, differences and gradients pass through
 * ScanTriangle, edge values through kEdgeRecord and per-row values through SpanState. The order
 * therefore matters, since each step reads slots that an earlier one wrote. T, M and B are the
 * top, middle and bottom corners after sorting.
 */
#include "game/render3d/polygon_scan.h"

#include <algorithm>
#include <array>
#include <utility>

#include "game/binding/game_function.h"
#include "game/pictures/cache_records.h"
#include "game/render3d/camera.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_object_records.h"
#include "game/records/render_window.h"
#include "game/records/depth_buffer.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// One half as a 32-bit fraction. A walk that starts here carries into its whole part at the
// halfway point, so it rounds to the nearest instead of down.
constexpr std::uint32_t kHalfFraction = 0x80000000;
constexpr std::uint32_t kScanColourRowBytes = 256;
// Matches the shift of 19 in compute_depth_gradients: the inverse area is scaled by 2^30, and 30 -
// 19 leaves 11 fraction bits.
constexpr std::uint32_t kDepthFractionBits = 11;

// Reads the slot afresh on every call, so the answer depends on whether sort_triangle has already
// reordered the corner slots.
ScreenVertex scan_corner(GuestField<std::uint32_t> slot) { return ScreenVertex{slot.get()}; }

// A gradient of an attribute over the triangle: a bracket of corner products
// (formed in 64 bits, so that wide images cannot wrap it) times the inverse
// area, shifted right, its low 32 bits kept.
std::int32_t gradient(std::int64_t bracket, int shift) {
  // The inverse area carries 30 fraction bits, so a shift of 14 leaves a 16.16 gradient. A bracket
  // of 64 over an area of 32 is 64 x 2^25 >> 14 = 0x20000, which is 2.0 per column.
  const __int128 scaled = static_cast<__int128>(bracket) * ScanTriangle::inverse_area.get();
  return low_word(static_cast<std::int64_t>(scaled >> shift));
}

// The column and row gradients of values at T, M and B.
struct Gradients {
  std::int32_t x, y;
};

// Solves the plane through the three corner values. Both brackets are the wanted gradient times
// the same signed area that sort_triangle stores, so multiplying by inverse_area gives the right
// sign for either orientation. The differences are widened to 64 bits before subtracting so that
// far-apart values cannot overflow.
Gradients triangle_gradients(std::int32_t at, std::int32_t am, std::int32_t ab, int shift) {
  const std::int64_t dy_tb = ScanTriangle::dy_tb.get();
  const std::int64_t dy_mb = ScanTriangle::dy_mb.get();
  const std::int64_t dx_tb = ScanTriangle::dx_tb.get();
  const std::int64_t dx_tm = ScanTriangle::dx_tm.get();
  const std::int64_t b_m = static_cast<std::int64_t>(ab) - am;
  const std::int64_t b_t = static_cast<std::int64_t>(ab) - at;
  const std::int64_t m_t = static_cast<std::int64_t>(am) - at;
  return {gradient(dy_tb * b_m - dy_mb * b_t, shift), gradient(dx_tb * m_t - b_t * dx_tm, shift)};
}

// The low 32 bits of a 64-bit product shifted right by 16.
std::int32_t scaled_by_slope(std::int32_t step, std::int32_t slope) {
  // The slope is 16.16, so dropping 16 bits leaves the result in the scale of the step: a step of
  // 100 along a slope of 1.5 (0x18000) gives 150.
  return low_word((static_cast<std::int64_t>(step) * slope) >> 16);
}

// Orientation 0 is a positive area, with M to the left of the edge T-B. The left edge then runs
// T-M-B and changes slope at M; otherwise it is the single edge T-B and the right edge bends.
bool turns_at_m() { return ScanTriangle::orientation.get() == 0; }

// Slope of an edge, 16.16: dx x 65536 / dy truncated toward zero; a quotient
// beyond 32 bits (or a zero row difference) is the machine's divide error.
std::int32_t edge_slope(std::int32_t dx, std::int32_t dy) {
  const std::uint32_t site = guest_address_of(GameFn::compute_edge_slopes);
  if (dy == 0) rt_fail_divide_error(site);
  // A dx of 3 over a dy of 2 gives 98304, or 1.5. A dx of 40000 over one row gives 2621440000,
  // which does not fit in 32 signed bits and ends in the divide error.
  const std::int64_t quotient = static_cast<std::int64_t>(dx) * 65536 / dy;
  if (quotient != static_cast<std::int32_t>(quotient)) rt_fail_divide_error(site);
  return static_cast<std::int32_t>(quotient);
}

// The gradient set-ups of a polygon mode, in their order.
void set_up_mode_gradients(std::uint32_t mode) {
  // Each set-up overwrites the shared column_gradient and row_gradient slots, so the order decides
  // which values stay in them afterwards. Modes outside 1 to 11 need no attribute steps.
  switch (mode) {
    case 1:
    case 2:
      game_call<GameFn::set_up_light_gradients>();
      game_call<GameFn::set_up_fog_gradients>();
      game_call<GameFn::set_up_texture_gradients>();
      return;
    case 3:
      game_call<GameFn::set_up_fog_gradients>();
      game_call<GameFn::set_up_light_gradients>();
      return;
    case 4:  // the kind-4 faces light every corner, as the smooth lit ones
    case 7:
      game_call<GameFn::set_up_light_gradients>();
      return;
    case 5:
    case 6:
      game_call<GameFn::set_up_light_gradients>();
      game_call<GameFn::set_up_texture_gradients>();
      return;
    case 8:
    case 9:
      game_call<GameFn::set_up_fog_gradients>();
      game_call<GameFn::set_up_texture_gradients>();
      return;
    case 10:
    case 11:
      game_call<GameFn::set_up_texture_gradients>();
      return;
    default:
      return;
  }
}

// A colour-table level of a vertex word, 16.16, rounded to the nearest.
// A level below 0 (a negative ambient light) is the table's first row.
std::int32_t colour_level(std::int32_t value) {
  // Adds half of the 12-bit fraction before shifting: 0x1800 becomes level 2, while -0x900 becomes
  // -1 and is raised to 0. Without that lower bound colour_row would point before the table.
  return std::max(low_word(static_cast<std::int64_t>(value) + 0x800) >> 12, 0);
}

// A whole texel of a 16.16 texture coordinate, rounded to the nearest.
std::int32_t whole_texel(std::int32_t value) {
  // For example 0x18000, or 1.5, becomes texel 2, and 0x17FFF becomes texel 1.
  return low_word(static_cast<std::int64_t>(value) + 0x8000) >> 16;
}

struct CornerValues {
  std::int32_t t, m, b;
};

// Applies one reader to the three corner slots. It must run after sort_triangle, because the
// gradient formulas pair these values with differences taken between the sorted corners.
CornerValues corner_values(std::int32_t (*value)(const ScreenVertex&)) {
  return {value(scan_corner(ScanTriangle::corner_t)), value(scan_corner(ScanTriangle::corner_m)),
          value(scan_corner(ScanTriangle::corner_b))};
}

void make_steps(const CornerValues& values, std::uint32_t column_slot, std::uint32_t first_slot,
                std::uint32_t second_slot) {
  // A shift of 14 gives the 16.16 gradients that make_attribute_steps expects. They travel in two
  // shared slots, so one attribute's steps must be finished before the next one starts.
  const Gradients g = triangle_gradients(values.t, values.m, values.b, 14);
  ScanTriangle::column_gradient.set(g.x);
  ScanTriangle::row_gradient.set(g.y);
  game_call<GameFn::make_attribute_steps>(column_slot, first_slot, second_slot);
}

// Rows are 256 bytes apart, so level 3 starts 768 bytes into the table.
std::uint32_t colour_row(std::uint32_t table, std::int32_t level) {
  return table + kScanColourRowBytes * static_cast<std::uint32_t>(level);
}

// The gradients of a colour level walking the rows of `table`.
void set_up_colour_walk(const ColourRowWalk& walk, const CornerValues& levels,
                        std::uint32_t table) {
  // The steps must be made first: the loop below rescales their whole parts from levels to bytes,
  // so a change of one level becomes a move of 256 bytes. Doing that twice on the same step would
  // scale it twice.
  make_steps(levels, walk.step_x().address(), walk.step().address(), walk.step_2().address());
  walk.fraction().set(kHalfFraction);
  walk.fraction_of_m().set(kHalfFraction);
  walk.row().set(colour_row(table, levels.t));
  walk.row_of_m().set(colour_row(table, levels.m));
  for (const FixedStep& step : {walk.step_2(), walk.step(), walk.step_x()})
    step.whole().set(
        wrapping_mul(step.whole().get(), static_cast<std::int32_t>(kScanColourRowBytes)));
}

std::uint32_t texel_address(std::uint32_t pixels, std::int32_t row_length, std::int32_t u,
                            std::int32_t v) {
  // One byte per texel: with rows of 64, column 3 of row 2 lies 131 bytes after the first pixel.
  return pixels + static_cast<std::uint32_t>(wrapping_mul(v, row_length)) +
         static_cast<std::uint32_t>(u);
}

// Folds the whole u step into the texel step of v.
void fold_texel_step(const FixedStep& u_step, const TexelStep& v_step, std::int32_t row_length) {
  // Expects the whole v step in texel_step and replaces it with a single address step. With rows
  // of 64, a whole u step of 1 and a whole v step of 2 become 1 + 128 = 129. It must run exactly
  // once after make_steps, or the row length is multiplied in again.
  v_step.texel_step().set(low_word(static_cast<std::int64_t>(u_step.whole().get()) +
                                   wrapping_mul(row_length, v_step.texel_step().get())));
  v_step.row_length().set(row_length);
}

void scan(DepthTest depth, std::uint32_t vertices, std::uint32_t colour, std::uint32_t mode_word,
          std::int32_t count, std::int32_t translucency) {
  if (translucency >= kBlendTranslucency) {
    if (translucency == kInvisibleTranslucency) return;
    // The level selects two rows of the translucency table whose numbers add up to 64: a level of
    // 16 takes row 16 for the pixel on screen and row 48 for the new one.
    const std::int32_t level = translucency >> 8;
    ScanTriangle::translucency_row_on_screen.set(
        kTranslucencyTable + kTranslucencyRowBytes * static_cast<std::uint32_t>(level));
    ScanTriangle::translucency_row_new.set(
        kTranslucencyTable + kTranslucencyRowBytes * static_cast<std::uint32_t>(64 - level));
    mode_word |= kBlendBit;
  }
  // Without a depth buffer (its allocation failed) nothing depth-tested is drawn.
  if (depth == DepthTest::tested && DepthBuffer::base.get() == 0) return;
  // The record is filled before the loop because the set-ups read it: the mode word selects the
  // gradients, and the texture set-up takes the colour word as the address of a picture.
  kEdgeRecord.colour().set(colour);
  kEdgeRecord.mode_word().set(mode_word);
  kEdgeRecord.translucency_row_on_screen().set(ScanTriangle::translucency_row_on_screen.get());
  kEdgeRecord.translucency_row_new().set(ScanTriangle::translucency_row_new.get());
  SpanState::edge_record.set(kEdgeRecord.address());
  // Vertex 0 is shared by the whole fan, so five vertices give the triangles 0-1-2, 0-2-3 and
  // 0-3-4. The corner slots are refilled each time because sort_triangle permutes them. Fewer than
  // three vertices draw nothing.
  for (std::int32_t i = 1; i < count - 1; ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    ScanTriangle::corner_t.set(vertices);
    ScanTriangle::corner_m.set(vertices + ScreenVertex::kBytes * index);
    ScanTriangle::corner_b.set(vertices + ScreenVertex::kBytes * (index + 1));
    // An area of zero means that the corners lie on one line. Skipping it here keeps
    // set_up_triangle from raising its divide error.
    if (game_call<GameFn::sort_triangle>() == 0) continue;
    game_call<GameFn::set_up_triangle>();
    // Has to follow set_up_triangle, which supplies the inverse area, the orientation and the edge
    // slopes used here.
    if (depth == DepthTest::tested) game_call<GameFn::compute_depth_gradients>();
    const std::int32_t top = scan_corner(ScanTriangle::corner_t).sy().get();
    const std::int32_t bottom = scan_corner(ScanTriangle::corner_b).sy().get();
    if (top >= bottom) continue;
    const auto top_row = static_cast<std::uint32_t>(top);
    SpanState::screen_row.set(static_cast<std::uint32_t>(kCamera.view_offset().get()) +
                              kRenderWindow.first_pixel().get() +
                              top_row * static_cast<std::uint32_t>(kCamera.line_pitch().get()));
    // Counts both end rows: rows 10 to 14 give a budget of 5.
    const std::int32_t row_budget = wrapping_sub(bottom, top) + 1;
    if (depth == DepthTest::tested) {
      // Depth cells take four bytes, hence the factor of 4, while the screen row above is
      // addressed in single bytes.
      SpanState::depth_row.set(DepthBuffer::base.get() +
                               4 * top_row *
                                   static_cast<std::uint32_t>(kCamera.depth_pitch().get()));
      SpanState::row_flag.set(row_flag_base() + top_row);
      game_call<GameFn::start_spans_depth>(row_budget);
    } else {
      game_call<GameFn::start_spans>(row_budget);
    }
  }
}

std::uint32_t start_triangle_spans(DepthTest depth, GameFn self, std::int32_t row_budget) {
  const std::uint32_t mode_word = kEdgeRecord.mode_word().get();
  const std::uint32_t mode = polygon_mode(mode_word);
  // Both tables hold 4-byte routine addresses indexed by polygon mode.
  SpanState::left_step_routine.set(rd32(kLeftStepRoutineTable + 4 * mode));
  SpanState::left_turn_routine.set(rd32(kLeftTurnRoutineTable + 4 * mode));
  // set_up_triangle rewrites this bit for every triangle, so triangles of one fan may use
  // different edge routines.
  const bool right = (mode_word & kOrientationBit) != 0;
  const GameFn advance =
      depth == DepthTest::tested
          ? (right ? GameFn::advance_edges_right_depth : GameFn::advance_edges_left_depth)
          : (right ? GameFn::advance_edges_right : GameFn::advance_edges_left);
  SpanState::edge_advance.set(guest_address_of(advance));
  bool light_varies = false;
  bool fog_varies = false;
  std::uint32_t texture_stepping = 0;
  // Copies only the column steps that this mode walks; the other step slots keep what an earlier
  // triangle left. Whether light and fog change along a row is noted for the choice of span
  // routine.
  if (mode < kSpanRoutineTableEntries / 4) {
    const PolygonAttributes stepped = span_step_attributes(mode);
    if (stepped.light) {
      const FixedStep step = kEdgeRecord.light().step_x();
      SpanState::light_step_x_rows.set(step.whole().get());
      SpanState::light_step_x_fraction.set(step.fraction().get());
      light_varies = step.value().get() != 0;
    }
    if (stepped.fog) {
      const FixedStep step = kEdgeRecord.fog().step_x();
      SpanState::fog_step_x_rows.set(step.whole().get());
      SpanState::fog_step_x_fraction.set(step.fraction().get());
      fog_varies = step.value().get() != 0;
    }
    if (stepped.texture) {
      const std::uint32_t u_fraction = kEdgeRecord.u_step_x().fraction().get();
      const std::uint32_t v_fraction = kEdgeRecord.v_step_x().fraction().get();
      SpanState::u_step_x_fraction.set(u_fraction);
      // The distance to the next texel row, which is what a carry out of the v fraction is worth.
      // It is kept apart from texel_step_x, which holds only the whole steps.
      SpanState::v_carry_step.set(kEdgeRecord.v_step_x().row_length().get());
      SpanState::v_step_x_fraction.set(v_fraction);
      SpanState::texel_step_x.set(kEdgeRecord.v_step_x().texel_step().get());
      // Two bits: 1 when u has a fractional step, 2 when v has one. Thus 3 means both, and 0 means
      // that whole texel steps are enough.
      texture_stepping = (u_fraction != 0 ? 1 : 0) + (v_fraction != 0 ? 2 : 0);
    }
  }
  SpanState::texture_stepping.set(texture_stepping);
  SpanState::row_budget.set(row_budget);
  const std::uint32_t routine =
      span_routine(depth, kDetailLevel.get(), mode_word, light_varies, fog_varies);
  const std::uint32_t entry = guest_address_of(self);
  return game_call_address_from(entry, entry, routine);
}

}  // namespace

void scan_polygon(std::uint32_t vertices, std::uint32_t colour, std::uint32_t mode_word,
                  std::int32_t count, std::int32_t translucency) {
  scan(DepthTest::tested, vertices, colour, mode_word, count, translucency);
}

// Takes the same path without depth gradients, depth rows or row flags, and so also draws when
// there is no depth buffer.
void scan_polygon_no_depth(std::uint32_t vertices, std::uint32_t colour, std::uint32_t mode_word,
                           std::int32_t count, std::int32_t translucency) {
  scan(DepthTest::untested, vertices, colour, mode_word, count, translucency);
}

std::uint32_t sort_triangle() {
  std::array<ScreenVertex, 3> corners = {scan_corner(ScanTriangle::corner_t),
                                         scan_corner(ScanTriangle::corner_m),
                                         scan_corner(ScanTriangle::corner_b)};
  // By row; the smaller column first among corners of one row; corners that
  // tie keep their order. An insertion sort of the three, with no buffer.
  const auto before = [](const ScreenVertex& a, const ScreenVertex& b) {
    const std::int32_t ay = a.sy().get();
    const std::int32_t by = b.sy().get();
    return ay != by ? ay < by : a.sx().get() < b.sx().get();
  };
  // The test is strict, so tied corners are not swapped. After the last two corners change places,
  // the new middle one may still belong before the first, which is why that pair is compared
  // again.
  if (before(corners[1], corners[0])) std::swap(corners[0], corners[1]);
  if (before(corners[2], corners[1])) {
    std::swap(corners[1], corners[2]);
    if (before(corners[1], corners[0])) std::swap(corners[0], corners[1]);
  }
  const ScreenVertex& t = corners[0];
  const ScreenVertex& m = corners[1];
  const ScreenVertex& b = corners[2];
  ScanTriangle::dy_mb.set(wrapping_sub(b.sy().get(), m.sy().get()));
  ScanTriangle::dx_mb.set(wrapping_sub(b.sx().get(), m.sx().get()));
  ScanTriangle::dy_tb.set(wrapping_sub(b.sy().get(), t.sy().get()));
  ScanTriangle::dx_tb.set(wrapping_sub(b.sx().get(), t.sx().get()));
  ScanTriangle::dy_tm.set(wrapping_sub(m.sy().get(), t.sy().get()));
  ScanTriangle::dx_tm.set(wrapping_sub(m.sx().get(), t.sx().get()));
  // Only the addresses in the slots are reordered. The vertices stay where they are, so the fan
  // can go on indexing them.
  ScanTriangle::corner_t.set(t.address());
  ScanTriangle::corner_m.set(m.address());
  ScanTriangle::corner_b.set(b.address());
  // Twice the signed area. With T at (4,0), M at (0,4) and B at (4,8) it is 4 x 0 - (-4) x 8 = 32,
  // positive because M lies left of T-B.
  const std::int32_t area =
      wrapping_sub(wrapping_mul(ScanTriangle::dy_tm.get(), ScanTriangle::dx_tb.get()),
                   wrapping_mul(ScanTriangle::dx_tm.get(), ScanTriangle::dy_tb.get()));
  ScanTriangle::area.set(area);
  return static_cast<std::uint32_t>(area);
}

void set_up_triangle() {
  const std::int32_t area = ScanTriangle::area.get();
  if (area == 0) rt_fail_divide_error(guest_address_of(GameFn::set_up_triangle));
  // 2^30 over the area, truncated toward zero: 32 gives 33554432 and 100000 gives 10737, so larger
  // triangles have fewer significant bits in their gradients.
  ScanTriangle::inverse_area.set(low_word((std::int64_t{1} << 30) / area));
  std::uint32_t mode_word = kEdgeRecord.mode_word().get();
  const bool right = area <= 0;
  // Stored before the slopes and gradients are computed, since turns_at_m reads it. The copy in
  // the mode word is for choosing the span routines, and is cleared as well as set so that the
  // previous triangle's side does not linger.
  ScanTriangle::orientation.set(right ? 1 : 0);
  mode_word = right ? (mode_word | kOrientationBit) : (mode_word & ~kOrientationBit);
  kEdgeRecord.mode_word().set(mode_word);
  kEdgeRecord.rows_1().set(ScanTriangle::dy_tm.get());
  kEdgeRecord.rows_2().set(ScanTriangle::dy_mb.get());
  game_call<GameFn::compute_edge_slopes>();
  set_up_mode_gradients(polygon_mode(mode_word));
}

void compute_edge_slopes() {
  const ScreenVertex t = scan_corner(ScanTriangle::corner_t);
  const ScreenVertex m = scan_corner(ScanTriangle::corner_m);
  // Columns become 16.16, so they must fit in 16 signed bits. The shift is done unsigned to keep
  // negative columns well defined: -1 becomes 0xFFFF0000.
  const auto x_top = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.sx().get()) << 16);
  kEdgeRecord.xl().set(x_top);
  kEdgeRecord.xr().set(x_top);
  kEdgeRecord.x_of_m().set(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(m.sx().get()) << 16));
  kEdgeRecord.slope_tb().set(edge_slope(ScanTriangle::dx_tb.get(), ScanTriangle::dy_tb.get()));
  const std::int32_t dy_mb = ScanTriangle::dy_mb.get();
  // With a flat bottom there are no rows from M to B, so slope_mb is left alone and the division
  // by zero avoided.
  if (ScanTriangle::dy_tm.get() != 0) {
    kEdgeRecord.slope_tm().set(edge_slope(ScanTriangle::dx_tm.get(), ScanTriangle::dy_tm.get()));
    if (dy_mb != 0) kEdgeRecord.slope_mb().set(edge_slope(ScanTriangle::dx_mb.get(), dy_mb));
    return;
  }
  // A flat top: T and M share the first row, so one edge must start at M instead of T. The area is
  // not zero, so B lies below both and dy_mb can be divided by.
  kEdgeRecord.slope_mb().set(edge_slope(ScanTriangle::dx_mb.get(), dy_mb));
  (turns_at_m() ? kEdgeRecord.xl() : kEdgeRecord.xr()).set(kEdgeRecord.x_of_m().get());
}

void compute_depth_gradients() {
  const CornerValues z = corner_values([](const ScreenVertex& v) { return v.depth().get(); });
  // A shift of 19 gives steps with 11 fraction bits, the same scale as the corner depths stored
  // below, where a depth of 5 becomes 10240.
  const Gradients g = triangle_gradients(z.t, z.m, z.b, 19);
  kEdgeRecord.depth_step_x().set(g.x);
  std::int32_t step = g.y;
  std::int32_t step_2 = g.y;
  // Moving down one row along the left edge also moves it sideways by its slope, so each step is
  // the row gradient plus the column gradient times that slope. When M is on the right, only the
  // first step is given a slope, that of T-B.
  if (!turns_at_m()) {
    step += scaled_by_slope(g.x, kEdgeRecord.slope_tb().get());
  } else if (ScanTriangle::dy_tm.get() == 0) {
    step += scaled_by_slope(g.x, kEdgeRecord.slope_mb().get());
  } else {
    step += scaled_by_slope(g.x, kEdgeRecord.slope_tm().get());
    if (ScanTriangle::dy_mb.get() != 0)
      step_2 += scaled_by_slope(g.x, kEdgeRecord.slope_mb().get());
  }
  kEdgeRecord.depth_step().set(step);
  kEdgeRecord.depth_step_2().set(step_2);
  // The shift keeps the low 21 bits of the corner depth, so a depth of 2^21 or more would lose its
  // top bits.
  kEdgeRecord.depth().set(static_cast<std::uint32_t>(z.t) << kDepthFractionBits);
  kEdgeRecord.depth_of_m().set(static_cast<std::uint32_t>(z.m) << kDepthFractionBits);
}

void set_up_light_gradients() {
  set_up_colour_walk(kEdgeRecord.light(), corner_values([](const ScreenVertex& v) {
                       return colour_level(v.light_level().get());
                     }),
                     kLightTable);
}

void set_up_fog_gradients() {
  set_up_colour_walk(kEdgeRecord.fog(), corner_values([](const ScreenVertex& v) {
                       return colour_level(v.fog_level().get());
                     }),
                     kFogTable);
}

void set_up_texture_gradients() {
  const CornerValues u =
      corner_values([](const ScreenVertex& v) { return whole_texel(v.u().get()); });
  const CornerValues v =
      corner_values([](const ScreenVertex& c) { return whole_texel(c.v().get()); });
  // Writes the v steps in the same whole-and-fraction form as the u steps. The folding below then
  // needs both, so it cannot come earlier.
  make_steps(u, kEdgeRecord.u_step_x().address(), kEdgeRecord.u_step().address(),
             kEdgeRecord.u_step_2().address());
  make_steps(v, kEdgeRecord.v_step_x().address(), kEdgeRecord.v_step().address(),
             kEdgeRecord.v_step_2().address());
  const Picture picture{kEdgeRecord.colour().get()};
  const std::int32_t row_length = picture.width().get();
  const std::uint32_t pixels = picture.pixels().get();
  // Start addresses for T, and for M where the left edge may turn. They use the same rounded
  // texels as the gradients, so the walk and its steps agree at the corners.
  kEdgeRecord.texel().set(texel_address(pixels, row_length, u.t, v.t));
  kEdgeRecord.texel_of_m().set(texel_address(pixels, row_length, u.m, v.m));
  fold_texel_step(kEdgeRecord.u_step_x(), kEdgeRecord.v_step_x(), row_length);
  fold_texel_step(kEdgeRecord.u_step(), kEdgeRecord.v_step(), row_length);
  fold_texel_step(kEdgeRecord.u_step_2(), kEdgeRecord.v_step_2(), row_length);
  for (const GuestField<std::uint32_t> fraction :
       {kEdgeRecord.u_fraction(), kEdgeRecord.v_fraction(), kEdgeRecord.u_fraction_of_m(),
        kEdgeRecord.v_fraction_of_m()})
    fraction.set(kHalfFraction);
}

void make_attribute_steps(std::uint32_t column_slot, std::uint32_t first_part_slot,
                          std::uint32_t second_part_slot) {
  const FixedStep column{column_slot};
  const FixedStep first{first_part_slot};
  const FixedStep second{second_part_slot};
  // Raises the 16.16 gradient to 32 fraction bits, the scale of a 16.16 gradient times a 16.16
  // slope, so the two can be added directly.
  const std::int64_t per_row = static_cast<std::int64_t>(ScanTriangle::row_gradient.get()) * 65536;
  first.value().set(per_row);
  second.value().set(per_row);
  const std::int32_t per_column = ScanTriangle::column_gradient.get();
  // With no change along a row the slope terms would be zero too, so both edge steps are already
  // complete.
  if (per_column == 0) {
    column.value().set(0);
    return;
  }
  column.value().set(static_cast<std::int64_t>(per_column) * 65536);
  const auto add_slope = [per_column](const FixedStep& slot, std::int32_t slope) {
    // Added as unsigned so that an overflow wraps instead of being undefined. A column gradient of
    // 2.0 along a slope of 0.5 adds 0x20000 x 0x8000 = 2^32, which is 1.0 per row.
    const std::uint64_t sum =
        static_cast<std::uint64_t>(slot.value().get()) +
        static_cast<std::uint64_t>(static_cast<std::int64_t>(per_column) * slope);
    slot.value().set(static_cast<std::int64_t>(sum));
  };
  // The steps follow the left edge. If it is the unbroken T-B, the first step serves its whole
  // length; if it bends at M, the first step covers T-M and the second M-B.
  if (!turns_at_m()) {
    add_slope(first, kEdgeRecord.slope_tb().get());
  } else if (ScanTriangle::dy_tm.get() != 0) {
    add_slope(first, kEdgeRecord.slope_tm().get());
    if (ScanTriangle::dy_mb.get() != 0) add_slope(second, kEdgeRecord.slope_mb().get());
  } else {
    add_slope(first, kEdgeRecord.slope_mb().get());
  }
}

// Passes its own identifier along because the shared code uses that routine's address as the
// origin of the jump into the span routine.
std::uint32_t start_spans_depth(std::int32_t row_budget) {
  return start_triangle_spans(DepthTest::tested, GameFn::start_spans_depth, row_budget);
}

std::uint32_t start_spans(std::int32_t row_budget) {
  return start_triangle_spans(DepthTest::untested, GameFn::start_spans, row_budget);
}
