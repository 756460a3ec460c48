// The one span routine, instantiated for every entry of the span table. It
// fills a triangle from its current scanline to its last: each scanline's
// span from the left edge up to the right one, then the edge-advance routine,
// which moves the `EdgeRecord` on to the next scanline. A switch routine
// builds its guest frame, reads the triangle's mode word and goes on in the
// case body that the mode table names; each case body is the same routine
// with the texture stepping of its mode.
//
// The span group and the span kind are compile-time rows, so the pixel loop
// holds only `if constexpr`. Working values live in host locals; the running
// fractions reach `SpanState` at the end of each span and before each poll.
// All guest addresses are 32-bit and wrap; walks and lookups read whatever
// guest memory holds where they lead, which the guard above the guest space
// keeps safe for the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <utility>

#include "game/binding/game_function.h"
#include "game/render3d/camera.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_window.h"
#include "game/render3d/span_state.h"
#include "game/spans/span_entries.h"
#include "game/spans/span_frame.h"
#include "game/spans/span_traits.h"
#include "game/spans/switch_frame.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace span_routine_parts {

// Guest memory through a base held in a local: as far as the compiler knows a
// byte store could change the global base pointer.
inline std::uint16_t load16(const std::uint8_t* memory, std::uint32_t address) {
  std::uint16_t value;
  std::memcpy(&value, memory + address, sizeof value);
  return value;
}
inline std::uint32_t load32(const std::uint8_t* memory, std::uint32_t address) {
  std::uint32_t value;
  std::memcpy(&value, memory + address, sizeof value);
  return value;
}
inline void store32(std::uint8_t* memory, std::uint32_t address, std::uint32_t value) {
  std::memcpy(memory + address, &value, sizeof value);
}

// What stays the same along one span: the per-pixel steps, the tables of
// the output stage and the span's colour: in a span of one colour that
// colour and its part of a blend, in a polygon colour whose rows walk the
// index that goes into them.
struct SpanSteps {
  std::uint32_t depth = 0;
  std::uint32_t u_fraction = 0;
  std::uint32_t v_fraction = 0;
  std::uint32_t texel = 0;
  std::uint32_t v_carry = 0;
  std::uint32_t light_row = 0;
  std::uint32_t light_fraction = 0;
  std::uint32_t fog_row = 0;
  std::uint32_t fog_fraction = 0;
  std::uint32_t window_pitch = 0;
  std::uint32_t translucency_on_screen = 0;
  std::uint32_t translucency_new = 0;
  std::uint32_t colour = 0;
  std::uint32_t front_word = 0;
};

// What a polygon colour makes once per call: the palette index of the
// polygon's 15-bit colour and, where that is the colour of every span, its
// part of a blend.
struct CallColour {
  std::uint32_t index = 0;
  std::uint32_t front_word = 0;
};

// What moves from one pixel of a span to the next.
struct SpanCursor {
  std::uint32_t screen = 0;
  std::uint32_t depth_entry = 0;
  std::uint32_t depth = 0;
  std::uint32_t texel = 0;
  std::uint32_t u_fraction = 0;
  std::uint32_t v_fraction = 0;
  std::uint32_t light_row = 0;
  std::uint32_t light_fraction = 0;
  std::uint32_t fog_row = 0;
  std::uint32_t fog_fraction = 0;
};

template <SpanGroup Group, SpanKind Kind>
SpanCursor start_span(EdgeRecord edge, std::int32_t left) {
  SpanCursor cursor;
  const auto column = static_cast<std::uint32_t>(left);
  cursor.screen = SpanState::screen_row.get() + (Group.doubled ? 2 * column : column);
  if constexpr (Group.depth_tested) {
    cursor.depth_entry = SpanState::depth_row.get() + kDepthEntryBytes * column;
    cursor.depth = edge.depth().get();
  }
  if constexpr (reads_texture(Kind)) {
    cursor.texel = edge.texel().get();
    cursor.u_fraction = edge.u_fraction().get();
    cursor.v_fraction = edge.v_fraction().get();
  }
  if constexpr (Kind.light != RowUse::none) cursor.light_row = edge.light().row().get();
  if constexpr (Kind.light == RowUse::walked) cursor.light_fraction = edge.light().fraction().get();
  if constexpr (Kind.fog != RowUse::none) cursor.fog_row = edge.fog().row().get();
  if constexpr (Kind.fog == RowUse::walked) cursor.fog_fraction = edge.fog().fraction().get();
  return cursor;
}

template <DepthStepSource Source>
std::uint32_t depth_step(EdgeRecord edge) {
  if constexpr (Source == DepthStepSource::ebx) return g_cpu.ebx;
  if constexpr (Source == DepthStepSource::ebp) return g_cpu.ebp;
  return static_cast<std::uint32_t>(edge.depth_step_x().get());
}

template <SpanGroup Group, SpanKind Kind, DepthStepSource DepthStep>
SpanSteps span_steps(EdgeRecord edge) {
  SpanSteps steps;
  if constexpr (Group.depth_tested) steps.depth = depth_step<DepthStep>(edge);
  if constexpr (reads_texture(Kind)) {
    steps.u_fraction = SpanState::u_step_x_fraction.get();
    steps.v_fraction = SpanState::v_step_x_fraction.get();
    steps.texel = static_cast<std::uint32_t>(SpanState::texel_step_x.get());
    steps.v_carry = static_cast<std::uint32_t>(SpanState::v_carry_step.get());
  }
  if constexpr (Kind.light == RowUse::walked) {
    steps.light_row = static_cast<std::uint32_t>(SpanState::light_step_x_rows.get());
    steps.light_fraction = SpanState::light_step_x_fraction.get();
  }
  if constexpr (Kind.fog == RowUse::walked) {
    steps.fog_row = static_cast<std::uint32_t>(SpanState::fog_step_x_rows.get());
    steps.fog_fraction = SpanState::fog_step_x_fraction.get();
  }
  if constexpr (Group.doubled) steps.window_pitch = kRenderWindow.pitch().get();
  if constexpr (Group.blended) {
    steps.translucency_on_screen = edge.translucency_row_on_screen().get();
    steps.translucency_new = edge.translucency_row_new().get();
  }
  return steps;
}

// A texel's colour through the kind's light row and fog row.
template <SpanKind Kind, bool NeutralFog>
inline std::uint32_t texel_colour(const std::uint8_t* memory, const SpanCursor& cursor,
                                  std::uint32_t texel) {
  std::uint32_t colour = texel;
  if constexpr (Kind.light != RowUse::none) colour = memory[cursor.light_row + colour];
  if constexpr (Kind.fog != RowUse::none && !NeutralFog) colour = memory[cursor.fog_row + colour];
  return colour;
}

// One pixel: the depth test and store, the colour and the output stage.
template <SpanGroup Group, SpanKind Kind, bool NeutralFog>
inline void draw_pixel(std::uint8_t* memory, const SpanCursor& cursor, const SpanSteps& steps) {
  constexpr ColourSource kSource = Kind.source;
  std::uint32_t texel = 0;
  if constexpr (kSource == ColourSource::transparent_texel ||
                kSource == ColourSource::opaque_texel_read_first)
    texel = memory[cursor.texel];
  if constexpr (kSource == ColourSource::transparent_texel) {
    if (texel == 0) return;
  }
  if constexpr (Group.depth_tested) {
    if (cursor.depth <= load32(memory, cursor.depth_entry)) return;
    store32(memory, cursor.depth_entry, cursor.depth);
  }
  if constexpr (kSource == ColourSource::opaque_texel) texel = memory[cursor.texel];
  std::uint32_t colour = steps.colour;
  if constexpr (kSource == ColourSource::polygon_colour)
    colour = texel_colour<Kind, NeutralFog>(memory, cursor, colour);
  else if constexpr (kSource != ColourSource::span_colour)
    colour = texel_colour<Kind, NeutralFog>(memory, cursor, texel);
  if constexpr (Group.blended) {
    const std::uint32_t under = memory[cursor.screen];
    const std::uint32_t front = colour_per_span(Kind)
                                    ? steps.front_word
                                    : load16(memory, steps.translucency_new + 2 * colour);
    colour = memory[kInverseColourTable + load16(memory, steps.translucency_on_screen + 2 * under) +
                    front];
  }
  const auto out = static_cast<std::uint8_t>(colour);
  memory[cursor.screen] = out;
  if constexpr (Group.doubled) {
    memory[cursor.screen + 1] = out;
    memory[cursor.screen + steps.window_pitch] = out;
    memory[cursor.screen + steps.window_pitch + 1] = out;
  }
}

// A walked colour row: its whole step, and one row further when its running
// fraction carries out of 32 bits.
inline void walk_row(std::uint32_t& row, std::uint32_t& fraction, std::uint32_t row_step,
                     std::uint32_t fraction_step) {
  fraction += fraction_step;
  row += row_step + (fraction < fraction_step ? kColourTableRowBytes : 0);
}

// From one pixel to the next, whether it was drawn or not.
template <SpanGroup Group, SpanKind Kind, TextureStepping Stepping>
inline void step_pixel(SpanCursor& cursor, const SpanSteps& steps) {
  if constexpr (Group.depth_tested) {
    cursor.depth_entry += kDepthEntryBytes;
    cursor.depth += steps.depth;
  }
  cursor.screen += Group.doubled ? 2 : 1;
  if constexpr (reads_texture(Kind) && Kind.source != ColourSource::span_colour) {
    std::uint32_t texel_step = steps.texel;
    if constexpr (moves_u_fraction(Stepping)) {
      cursor.u_fraction += steps.u_fraction;
      texel_step += cursor.u_fraction < steps.u_fraction ? 1 : 0;
    }
    if constexpr (moves_v_fraction(Stepping)) {
      cursor.v_fraction += steps.v_fraction;
      texel_step += cursor.v_fraction < steps.v_fraction ? steps.v_carry : 0;
    }
    cursor.texel += texel_step;
  }
  if constexpr (Kind.light == RowUse::walked)
    walk_row(cursor.light_row, cursor.light_fraction, steps.light_row, steps.light_fraction);
  if constexpr (Kind.fog == RowUse::walked)
    walk_row(cursor.fog_row, cursor.fog_fraction, steps.fog_row, steps.fog_fraction);
}

// The fractions that the span routine keeps in `SpanState`.
template <SpanKind Kind>
void store_running_fractions(const SpanCursor& cursor) {
  if constexpr (reads_texture(Kind)) {
    SpanState::u_accumulator.set(cursor.u_fraction);
    SpanState::v_accumulator.set(cursor.v_fraction);
  }
  if constexpr (Kind.light == RowUse::walked) SpanState::light_accumulator.set(cursor.light_fraction);
  if constexpr (Kind.fog == RowUse::walked) SpanState::fog_accumulator.set(cursor.fog_fraction);
}

// Cursor, steps and guest base are copied into locals whose address no byte
// store can reach, so that they stay in registers.
template <SpanGroup Group, SpanKind Kind, TextureStepping Stepping, bool NeutralFog>
void draw_pixels(SpanCursor& span, const SpanSteps& span_steps, std::int32_t width) {
  std::uint8_t* const memory = g_guest_base;
  const SpanSteps steps = span_steps;
  SpanCursor cursor = span;
  for (std::int32_t left = width;;) {
    draw_pixel<Group, Kind, NeutralFog>(memory, cursor, steps);
    step_pixel<Group, Kind, Stepping>(cursor, steps);
    if (--left == 0) break;
    if (g_poll_flag.load(std::memory_order_relaxed) != 0) {
      store_running_fractions<Kind>(cursor);
      rt_poll_timer_and_input();
    }
  }
  span = cursor;
}

// The colour of a whole span, with its part of a blend.
template <SpanGroup Group>
void set_span_colour(SpanSteps& steps, std::uint32_t colour) {
  steps.colour = colour;
  if constexpr (Group.blended) steps.front_word = rd16(steps.translucency_new + 2 * colour);
}

// The pixels of a span, by the loop without the fog lookup where the kind
// has that shortcut and the span's fog row is the neutral one.
template <SpanGroup Group, SpanKind Kind, TextureStepping Stepping>
void draw_pixels_of_span(SpanCursor& cursor, const SpanSteps& steps, std::int32_t width) {
  constexpr bool kShortcut = Kind.neutral_fog_shortcut && !Group.blended;
  if (kShortcut && cursor.fog_row == kFogTable)
    draw_pixels<Group, Kind, Stepping, kShortcut>(cursor, steps, width);
  else
    draw_pixels<Group, Kind, Stepping, false>(cursor, steps, width);
}

// Fills the window bytes of a span of one colour: a row of them, or two
// rows of twice as many for doubled pixels.
template <SpanGroup Group>
void fill_span(const SpanCursor& cursor, const SpanSteps& steps, std::int32_t width) {
  const auto colour = static_cast<std::uint8_t>(steps.colour);
  const auto pixels = static_cast<std::uint32_t>(width);
  if constexpr (Group.doubled) {
    fill_window_bytes(cursor.screen, 2 * std::uint64_t{pixels}, colour);
    fill_window_bytes(cursor.screen + steps.window_pitch, 2 * std::uint64_t{pixels}, colour);
  } else {
    fill_window_bytes(cursor.screen, pixels, colour);
  }
}

// A span of a polygon colour: the rows that stay fixed before the first
// walked one are looked up once, at the span start; without a walked row
// that is the span's colour, written as a fill where the group allows.
template <SpanGroup Group, SpanKind Kind>
void draw_polygon_colour_span(SpanCursor& cursor, SpanSteps& steps, std::int32_t width,
                              const CallColour& call) {
  constexpr SpanKind kPerPixel = rows_per_pixel(Kind);
  const std::uint8_t* const memory = g_guest_base;
  std::uint32_t colour = call.index;
  if constexpr (Kind.light == RowUse::fixed) colour = memory[cursor.light_row + colour];
  if constexpr (Kind.fog == RowUse::fixed && kPerPixel.fog == RowUse::none)
    colour = memory[cursor.fog_row + colour];
  if constexpr (colour_per_call(Kind)) {
    steps.colour = colour;
    steps.front_word = call.front_word;
  } else if constexpr (colour_per_span(Kind)) {
    set_span_colour<Group>(steps, colour);
  } else {
    steps.colour = colour;
  }
  if constexpr (fills_spans(Group, Kind))
    fill_span<Group>(cursor, steps, width);
  else
    draw_pixels_of_span<Group, kPerPixel, TextureStepping::general>(cursor, steps, width);
}

// One scanline of positive width. With `StillTexture` the texel does not
// move along the span: its colour is made once, through the fog row even
// where that is the neutral one, and every pixel that passes the depth test
// takes it.
template <SpanGroup Group, SpanKind Kind, TextureStepping Stepping, DepthStepSource DepthStep,
          bool StillTexture>
void draw_span(EdgeRecord edge, std::int32_t left, std::int32_t width, const CallColour& call) {
  if constexpr (Group.depth_tested) clear_depth_row_on_first_use();
  SpanCursor cursor = start_span<Group, Kind>(edge, left);
  SpanSteps steps = span_steps<Group, Kind, DepthStep>(edge);
  if constexpr (StillTexture) {
    set_span_colour<Group>(steps, texel_colour<Kind, false>(g_guest_base, cursor, rd8(cursor.texel)));
    draw_pixels<Group, kSpanColourKind, Stepping, false>(cursor, steps, width);
  } else if constexpr (Kind.source == ColourSource::polygon_colour) {
    draw_polygon_colour_span<Group, Kind>(cursor, steps, width, call);
  } else {
    draw_pixels_of_span<Group, Kind, Stepping>(cursor, steps, width);
  }
  store_running_fractions<Kind>(cursor);
}

// The palette index of a polygon colour, read once per call from the
// `EdgeRecord` of the first scanline; a colour word beyond 15 bits is taken
// without its high bits, so the lookup stays inside the inverse table.
template <SpanGroup Group, SpanKind Kind>
CallColour colour_of_call() {
  CallColour call;
  if constexpr (Kind.source == ColourSource::polygon_colour) {
    const EdgeRecord edge{SpanState::edge_record.get()};
    call.index = rd8(kInverseColourTable + (edge.colour().get() & kColourCodeMask));
    if constexpr (Group.blended && colour_per_call(Kind))
      call.front_word = rd16(edge.translucency_row_new().get() + 2 * call.index);
  }
  return call;
}

// The scanline loop, from the triangle's current scanline to its last.
template <SpanEntry Entry, bool StillTexture>
void fill_scanlines(std::uint32_t edge_advance_return) {
  constexpr SpanGroup kGroup = span_group(Entry.group);
  constexpr SpanKind kKind = span_kind(Entry.kind);
  const CallColour call = colour_of_call<kGroup, kKind>();
  for (;;) {
    const EdgeRecord edge{SpanState::edge_record.get()};
    const std::int32_t left = edge.xl().get() >> 16;
    const std::int32_t width = (edge.xr().get() >> 16) - left;
    if (width > 0) {
      draw_span<kGroup, kKind, Entry.stepping, depth_step_source(Entry), StillTexture>(
          edge, left, width, call);
    }
    if (call_edge_advance(edge_advance_return) == 0) return;
    step_screen_row();
    if constexpr (kGroup.depth_tested) step_depth_row();
    if (!count_scanline()) return;
    serve_poll_if_asked();
  }
}

// The whole triangle. An entry with a loop for a still texture takes it for
// the whole call when the texel step is 0 as it starts.
template <SpanEntry Entry>
void fill_triangle() {
  if constexpr (Entry.still_texture_return != 0) {
    if (SpanState::texel_step_x.get() == 0) {
      fill_scanlines<Entry, true>(Entry.still_texture_return);
      return;
    }
  }
  fill_scanlines<Entry, false>(Entry.edge_advance_return);
}

// A case body goes on where its switch routine's dispatch left off and
// leaves through the switch routine's frame.
template <SpanEntry Entry>
void run_case_body() {
  fill_triangle<Entry>();
  leave_switch_frame(switch_frame(Entry.group, Entry.kind).locals);
}

// The dispatch of a switch routine on the triangle's mode word: a word above
// 3 returns at once with it in eax; otherwise the mode table before the
// routine names where it goes on: its own case bodies directly, any other
// address through the guest-to-host map, which returns to this routine's
// caller.
template <SpanEntry Entry, std::size_t... Mode>
void switch_on_mode(std::index_sequence<Mode...>) {
  constexpr SwitchFrame kFrame = switch_frame(Entry.group, Entry.kind);
  enter_switch_frame(kFrame.locals);
  const std::uint32_t mode = SpanState::texture_stepping.get();
  if (mode >= kModeCount) {
    leave_switch_frame(kFrame.locals);
    g_cpu.eax = mode;
    return;
  }
  load_depth_step(kFrame.depth_step);
  const std::uint32_t mode_table = guest_address_of(Entry.function) - kModeTableBytes;
  guest_switch(rd32(mode_table + 4 * mode),
               guest_case(guest_address_of(case_body_of(Entry, Mode).function),
                          &run_case_body<case_body_of(Entry, Mode)>)...);
}

}  // namespace span_routine_parts

// The game function of a span table entry: no arguments, no result, and the
// guest registers as they were.
template <SpanEntry Entry>
void run_span_entry() {
  using namespace span_routine_parts;
  if constexpr (is_switch_routine(Entry))
    switch_on_mode<Entry>(std::make_index_sequence<kModeCount>{});
  else if constexpr (is_case_body(Entry))
    run_case_body<Entry>();
  else
    fill_triangle<Entry>();
}
