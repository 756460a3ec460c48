// What tells the span routines apart, as compile-time tables: the span group
// (how a pixel reaches the 3D window) and the span kind (how its colour is
// made). Every span routine is the one span template instantiated with the
// row of its group, the row of its kind and its texture stepping, so a pixel
// loop never tests any of them while it runs.
#pragma once

#include <array>
#include <cstdint>

struct SpanGroup {
  // Drawn only where the depth value is greater than the depth buffer's
  // entry, which then takes it; the row's entries are cleared on first use.
  bool depth_tested;
  // Each 3D pixel is a 2 x 2 block of window pixels.
  bool doubled;
  // Mixed with the window pixel underneath through the translucency rows.
  bool blended;
};

// Span groups 1 to 8, in the order of the game's code.
inline constexpr std::array<SpanGroup, 8> kSpanGroups = {{
    // depth tested, doubled, blended
    {true, true, true},
    {true, true, false},
    {true, false, true},
    {true, false, false},
    {false, true, true},
    {false, true, false},
    {false, false, true},
    {false, false, false},
}};

constexpr SpanGroup span_group(unsigned number) { return kSpanGroups.at(number - 1); }

// Where a pixel's first colour value comes from.
enum class ColourSource : std::uint8_t {
  transparent_texel,        // the texel, read first; a texel of 0 leaves the pixel alone
  opaque_texel,             // the texel, 0 drawn like every other value, read once the
                            // pixel has passed the depth test
  opaque_texel_read_first,  // the same, read before the depth test
  span_colour,              // one colour for the whole span, made before its first pixel
  polygon_colour,           // no texture: the palette index of the polygon's 15-bit
                            // colour, made once per call, through the kind's rows
};


// How a span uses one of its two colour rows (256 palette indexes each).
enum class RowUse : std::uint8_t {
  none,
  fixed,   // the edge's row for the whole span
  walked,  // from the edge's row, moved after every pixel by a whole step
           // plus one more row for each carry of its running fraction
};

struct SpanKind {
  ColourSource source;
  // The light row (the remap of a texel) is looked up first, the fog row (its
  // shade) second.
  RowUse light;
  RowUse fog;
  // Without blending, a span whose fog row is the neutral row of the fog
  // table leaves the fog lookup out; the row's address decides, not its bytes.
  bool neutral_fog_shortcut;
};

// Span kinds from 1 on, in the order of the routines within a group.
inline constexpr std::array<SpanKind, 25> kSpanKinds = {{
    // source, light row, fog row, neutral fog shortcut
    {ColourSource::transparent_texel, RowUse::fixed, RowUse::fixed, true},
    {ColourSource::transparent_texel, RowUse::fixed, RowUse::walked, false},
    {ColourSource::transparent_texel, RowUse::walked, RowUse::fixed, true},
    {ColourSource::transparent_texel, RowUse::walked, RowUse::walked, false},
    {ColourSource::transparent_texel, RowUse::none, RowUse::fixed, true},
    {ColourSource::transparent_texel, RowUse::none, RowUse::walked, false},
    {ColourSource::transparent_texel, RowUse::fixed, RowUse::none, false},
    {ColourSource::transparent_texel, RowUse::walked, RowUse::none, false},
    {ColourSource::transparent_texel, RowUse::none, RowUse::none, false},
    {ColourSource::opaque_texel, RowUse::fixed, RowUse::fixed, true},
    {ColourSource::opaque_texel, RowUse::fixed, RowUse::walked, false},
    {ColourSource::opaque_texel, RowUse::walked, RowUse::fixed, true},
    {ColourSource::opaque_texel, RowUse::walked, RowUse::walked, false},
    {ColourSource::opaque_texel_read_first, RowUse::none, RowUse::fixed, true},
    {ColourSource::opaque_texel_read_first, RowUse::none, RowUse::walked, false},
    {ColourSource::opaque_texel, RowUse::fixed, RowUse::none, false},
    {ColourSource::opaque_texel, RowUse::walked, RowUse::none, false},
    {ColourSource::opaque_texel, RowUse::none, RowUse::none, false},
    {ColourSource::polygon_colour, RowUse::fixed, RowUse::fixed, false},
    {ColourSource::polygon_colour, RowUse::fixed, RowUse::walked, false},
    {ColourSource::polygon_colour, RowUse::walked, RowUse::fixed, true},
    {ColourSource::polygon_colour, RowUse::walked, RowUse::walked, false},
    {ColourSource::polygon_colour, RowUse::fixed, RowUse::none, false},
    {ColourSource::polygon_colour, RowUse::walked, RowUse::none, false},
    {ColourSource::polygon_colour, RowUse::none, RowUse::none, false},
}};

constexpr bool reads_texture(const SpanKind& kind) {
  return kind.source != ColourSource::polygon_colour;
}

// One colour for a whole span: a span colour, or a polygon colour whose rows
// do not walk. Through no row at all, a polygon colour is one colour for the
// whole call.
constexpr bool colour_per_span(const SpanKind& kind) {
  return kind.source == ColourSource::span_colour ||
         (kind.source == ColourSource::polygon_colour && kind.light != RowUse::walked &&
          kind.fog != RowUse::walked);
}
constexpr bool colour_per_call(const SpanKind& kind) {
  return kind.source == ColourSource::polygon_colour && kind.light == RowUse::none &&
         kind.fog == RowUse::none;
}

// The rows of a polygon colour still to look up at each pixel once the span
// start has looked up those that stay fixed before the first walked one.
constexpr SpanKind rows_per_pixel(SpanKind kind) {
  if (kind.light == RowUse::fixed) kind.light = RowUse::none;
  if (kind.fog == RowUse::fixed && kind.light == RowUse::none && !kind.neutral_fog_shortcut)
    kind.fog = RowUse::none;
  return kind;
}

// Without the depth test and without blending, a span of one colour is
// written as a fill of its window bytes rather than pixel by pixel.
constexpr bool fills_spans(const SpanGroup& group, const SpanKind& kind) {
  return colour_per_span(kind) && !group.depth_tested && !group.blended;
}

constexpr SpanKind span_kind(unsigned number) { return kSpanKinds.at(number - 1); }

// One colour for a whole span, already made: a span colour kind looks up no
// row of its own.
inline constexpr SpanKind kSpanColourKind = {ColourSource::span_colour, RowUse::none,
                                             RowUse::none, false};

// Which texture fractions move after every pixel. A plain span routine moves
// both; a switch routine reads the triangle's mode word and goes on in one of
// its four case bodies, which move the fractions that their mode marks (bit 0
// the u fraction, bit 1 the v fraction), so a fraction whose step is 0 costs
// nothing.
enum class TextureStepping : std::uint8_t { mode0, mode1, mode2, mode3, general, by_mode };

constexpr bool moves_u_fraction(TextureStepping stepping) {
  return stepping == TextureStepping::general || stepping == TextureStepping::mode1 ||
         stepping == TextureStepping::mode3;
}
constexpr bool moves_v_fraction(TextureStepping stepping) {
  return stepping == TextureStepping::general || stepping == TextureStepping::mode2 ||
         stepping == TextureStepping::mode3;
}

// Where the depth step of a pixel comes from: the `EdgeRecord`, or the guest
// register that a switch routine loaded it into for its case bodies.
enum class DepthStepSource : std::uint8_t { edge_record, ebx, ebp };

// What a switch routine leaves on the guest stack for its case bodies, below
// its return address: the saved ebx, esi, edi and ebp, then `locals` bytes.
// The case bodies leave through the same frame.
struct SwitchFrame {
  std::uint32_t locals;
  DepthStepSource depth_step;
};

// The switch routines of span kinds 10 to 13 in the depth-tested group keep
// locals and the depth step in a register; those without the depth test have
// neither.
inline constexpr std::array<SwitchFrame, 4> kDepthTestedSwitchFrames = {{
    {56, DepthStepSource::ebx},
    {52, DepthStepSource::ebp},
    {52, DepthStepSource::ebp},
    {48, DepthStepSource::ebp},
}};
inline constexpr unsigned kFirstSwitchKind = 10;

constexpr SwitchFrame switch_frame(unsigned group, unsigned kind) {
  if (!span_group(group).depth_tested) return {0, DepthStepSource::edge_record};
  return kDepthTestedSwitchFrames.at(kind - kFirstSwitchKind);
}
