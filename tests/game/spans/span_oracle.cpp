/*
 * Draws a polygon's spans pixel by pixel from the state in guest memory. run_span_model has
 * model_of turn the group and kind numbers into a SpanModel, then calls draw_span for each row
 * that is not empty and edge_advance between rows. Each pixel's addresses follow from its position
 * in the span, so a skipped pixel cannot disturb the later ones. SpanState and the edge record
 * must be set up first; the screen row and row budget are moved on in place.
 */
#include "tests/game/spans/span_oracle.h"

#include "game/render3d/camera.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_window.h"
#include "game/render3d/span_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A fixed row serves the whole span; a walked one is worked out anew for each pixel by walked_row.
enum class Use { none, fixed, walked };

struct SpanModel {
  bool depth_tested;
  bool doubled;
  bool blended;
  bool transparent;
  bool texel_first;  // read before the depth test
  // No texture: the polygon's colour, made once per call, goes through the
  // rows in place of a texel.
  bool flat;
  // The blend's part of the polygon colour, taken once per call.
  bool front_per_call;
  Use light;
  Use fog;
  // Skips the fog lookup when the span's fog row is exactly kFogTable.
  bool fog_shortcut;
  // Switches on the mode word: which texture fractions move, and the loop of
  // one colour per span for a texel that does not move.
  bool switches;
  bool moves_u = true;
  bool moves_v = true;
  bool still_texture_loop = false;
};

SpanModel model_of(unsigned group, unsigned kind) {
  SpanModel m{};
  m.depth_tested = group <= 4;
  // Groups 5 to 8 repeat the pattern of 1 to 4 without the depth test: group 5 is doubled and
  // blended, group 8 is neither.
  m.doubled = group == 1 || group == 2 || group == 5 || group == 6;
  m.blended = group % 2 == 1;
  m.transparent = kind <= 9;
  m.texel_first = kind <= 9 || kind == 14 || kind == 15;
  m.switches = (group == 4 || group == 8) && kind >= 10 && kind <= 13;
  // Flat kinds return early, since the folding below would give them the wrong rows. Kind 19 has a
  // fixed fog row but no shortcut, unlike kind 21.
  if (kind >= 19) {
    m.flat = true;
    m.texel_first = false;
    m.front_per_call = kind == 25;
    m.light = kind == 19 || kind == 20 || kind == 23 ? Use::fixed
              : kind == 25                           ? Use::none
                                                     : Use::walked;
    m.fog = kind == 19 || kind == 21 ? Use::fixed : kind == 20 || kind == 22 ? Use::walked : Use::none;
    m.fog_shortcut = kind == 21 && !m.blended;
    return m;
  }
  // Kinds 10 to 18 make their colour as kinds 1 to 9 do.
  if (kind > 9) kind -= 9;
  switch (kind) {
    case 1: case 2: case 7: m.light = Use::fixed; break;
    case 3: case 4: case 8: m.light = Use::walked; break;
    default: m.light = Use::none; break;
  }
  switch (kind) {
    case 1: case 3: case 5: m.fog = Use::fixed; break;
    case 2: case 4: case 6: m.fog = Use::walked; break;
    default: m.fog = Use::none; break;
  }
  m.fog_shortcut = (kind == 1 || kind == 3 || kind == 5) && !m.blended;
  return m;
}

// How often `start + n * step` has carried out of 32 bits for n = 0 to j.
std::uint32_t carries(std::uint32_t start, std::uint32_t step, std::uint32_t j) {
  // The 64-bit sum cannot overflow. With start and step both 0x80000000, j = 3 gives 0x200000000,
  // so 2 carries.
  return static_cast<std::uint32_t>((std::uint64_t{start} + std::uint64_t{j} * step) >> 32);
}

// The row of a walk at pixel j of its span.
std::uint32_t walked_row(std::uint32_t row, std::uint32_t row_step, std::uint32_t fraction,
                         std::uint32_t fraction_step, std::uint32_t j) {
  return row + j * row_step + 256 * carries(fraction, fraction_step, j);
}

// What a flat kind takes from the `EdgeRecord` once per call.
struct PolygonColour {
  std::uint8_t index = 0;
  std::uint32_t front = 0;
};

void draw_span(const SpanModel& m, std::uint32_t edge, std::int32_t left, std::int32_t width,
               const PolygonColour& polygon) {
  const EdgeRecord e{edge};
  if (m.depth_tested) {
    const std::uint32_t flag = SpanState::row_flag.get();
    // A flag of 0 marks a stale depth row, which is zeroed before its first span is tested. The
    // bounds stop the clearing at the top of the 32-bit address space.
    if (rd8(flag) == 0) {
      wr8(flag, 1);
      const auto entries = static_cast<std::uint32_t>(kCamera.buffer_width().get());
      const std::uint64_t first = std::uint64_t{g_cpu.es_base + SpanState::depth_row.get()};
      for (std::uint64_t i = 0; i < entries && first + 4 * i < (std::uint64_t{1} << 32); ++i)
        for (std::uint64_t b = 0; b < 4 && first + 4 * i + b < (std::uint64_t{1} << 32); ++b)
          wr8(static_cast<std::uint32_t>(first + 4 * i + b), 0);
    }
  }
  const auto column = static_cast<std::uint32_t>(left);
  const std::uint32_t screen = SpanState::screen_row.get() + (m.doubled ? 2 * column : column);
  const std::uint32_t depth_entries = SpanState::depth_row.get() + 4 * column;
  const std::uint32_t depth = e.depth().get();
  const auto depth_step = static_cast<std::uint32_t>(e.depth_step_x().get());
  const std::uint32_t texel = e.texel().get();
  const std::uint32_t u = e.u_fraction().get();
  const std::uint32_t v = e.v_fraction().get();
  const std::uint32_t u_step = SpanState::u_step_x_fraction.get();
  const std::uint32_t v_step = SpanState::v_step_x_fraction.get();
  const auto texel_step = static_cast<std::uint32_t>(SpanState::texel_step_x.get());
  const auto v_carry = static_cast<std::uint32_t>(SpanState::v_carry_step.get());
  const std::uint32_t light_row = e.light().row().get();
  const std::uint32_t light_fraction = e.light().fraction().get();
  const auto light_rows = static_cast<std::uint32_t>(SpanState::light_step_x_rows.get());
  const std::uint32_t light_step = SpanState::light_step_x_fraction.get();
  const std::uint32_t fog_row = e.fog().row().get();
  const std::uint32_t fog_fraction = e.fog().fraction().get();
  const auto fog_rows = static_cast<std::uint32_t>(SpanState::fog_step_x_rows.get());
  const std::uint32_t fog_step = SpanState::fog_step_x_fraction.get();
  const bool neutral = m.fog_shortcut && fog_row == kFogTable;
  const std::uint32_t pitch = kRenderWindow.pitch().get();

  const auto n = static_cast<std::uint32_t>(width);
  // The colour of the whole span where the texel stands still.
  const std::uint8_t still_colour = rd8(fog_row + rd8(light_row + rd8(texel)));

  for (std::uint32_t j = 0; j < n; ++j) {
    // A u carry moves one texel and a v carry moves v_carry bytes. With texel_step 1, v_carry 16
    // and all fractions and steps 0x80000000, pixels 0 to 3 read offsets 0, 18, 19 and 37.
    const std::uint32_t t_address = texel + j * texel_step +
                                    (m.moves_u ? carries(u, u_step, j) : 0) +
                                    (m.moves_v ? v_carry * carries(v, v_step, j) : 0);
    std::uint8_t t = m.flat ? polygon.index : m.texel_first ? rd8(t_address) : 0;
    // Comes before the depth write, so a transparent texel leaves the depth entry as it was.
    if (m.transparent && t == 0) continue;
    if (m.depth_tested) {
      const std::uint32_t z = depth_entries + 4 * j;
      const std::uint32_t d = depth + j * depth_step;
      // Greater depth is nearer, and an equal depth loses: 1 against a stored 1 stays hidden.
      if (!(d > rd32(z))) continue;
      wr32(z, d);
    }
    if (!m.texel_first && !m.flat) t = rd8(t_address);
    std::uint8_t c = t;
    if (m.light == Use::fixed) c = rd8(light_row + c);
    if (m.light == Use::walked) c = rd8(walked_row(light_row, light_rows, light_fraction, light_step, j) + c);
    if (!neutral) {
      if (m.fog == Use::fixed) c = rd8(fog_row + c);
      if (m.fog == Use::walked) c = rd8(walked_row(fog_row, fog_rows, fog_fraction, fog_step, j) + c);
    }
    if (m.still_texture_loop) c = still_colour;
    const std::uint32_t p = screen + (m.doubled ? 2 * j : j);
    if (m.blended) {
      const std::uint8_t b = rd8(p);
      // In the doubled groups the top left byte alone supplies the background for all four bytes
      // written.
      const std::uint32_t back = rd16(e.translucency_row_on_screen().get() + 2u * b);
      const std::uint32_t front =
          m.front_per_call ? polygon.front : rd16(e.translucency_row_new().get() + 2u * c);
      c = rd8(kInverseColourTable + back + front);
    }
    wr8(p, c);
    if (m.doubled) {
      wr8(p + 1, c);
      wr8(p + pitch, c);
      wr8(p + pitch + 1, c);
    }
  }
  if (!m.flat) {
    // Skipped pixels count too, and the sum wraps: u 0xFFFFFFFF with step 1 over 4 pixels leaves
    // 3.
    SpanState::u_accumulator.set(m.moves_u ? u + n * u_step : u);
    SpanState::v_accumulator.set(m.moves_v ? v + n * v_step : v);
  }
  if (m.light == Use::walked) SpanState::light_accumulator.set(light_fraction + n * light_step);
  if (m.fog == Use::walked) SpanState::fog_accumulator.set(fog_fraction + n * fog_step);
}

}  // namespace

void run_span_model(unsigned group, unsigned kind,
                    const std::function<std::uint32_t()>& edge_advance) {
  SpanModel m = model_of(group, kind);
  if (m.switches) {
    const std::uint32_t mode = SpanState::texture_stepping.get();
    // Leaves before any drawing or edge advance, so nothing is written.
    if (mode > 3) return;
    m.moves_u = (mode & 1) != 0;
    m.moves_v = (mode & 2) != 0;
    m.still_texture_loop = group == 4 && kind == 10 && mode == 0 && SpanState::texel_step_x.get() == 0;
  }
  PolygonColour polygon;
  if (m.flat) {
    const EdgeRecord e{SpanState::edge_record.get()};
    // Taken before the first row, so later changes to the edge record do not alter the colour.
    polygon.index = rd8(kInverseColourTable + e.colour().get() % 0x8000);
    polygon.front = rd16(e.translucency_row_new().get() + 2u * polygon.index);
  }
  for (;;) {
    const std::uint32_t edge = SpanState::edge_record.get();
    const std::int32_t left = EdgeRecord{edge}.xl().get() >> 16;
    // Each edge is cut to a whole column before subtracting: xl 1.5 and xr 4.0 give left 1 and
    // width 3, where 2.5 cut afterwards would give 2. The right column is not drawn.
    const std::int32_t width = (EdgeRecord{edge}.xr().get() >> 16) - left;
    if (width > 0) draw_span(m, edge, left, width, polygon);
    // A zero result ends the call with the row pointers still on the last row.
    if (edge_advance() == 0) return;
    const auto line_pitch = static_cast<std::uint32_t>(kCamera.line_pitch().get());
    const auto depth_pitch = static_cast<std::uint32_t>(kCamera.depth_pitch().get());
    SpanState::screen_row.set(SpanState::screen_row.get() + line_pitch);
    if (m.depth_tested) {
      SpanState::depth_row.set(SpanState::depth_row.get() + 4 * depth_pitch);
      SpanState::row_flag.set(SpanState::row_flag.get() + 1);
    }
    // Counted down after the edges advance, so a budget of 1 draws one row and still advances them
    // once. Unsigned arithmetic makes a budget of 0 wrap to 0xFFFFFFFF and carry on.
    const std::uint32_t lines_left = static_cast<std::uint32_t>(SpanState::row_budget.get()) - 1;
    SpanState::row_budget.set(static_cast<std::int32_t>(lines_left));
    if (lines_left == 0) return;
  }
}
