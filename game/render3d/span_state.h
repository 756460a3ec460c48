// The span state: everything the polygon scan set-up hands to a span routine
// of the span rasteriser for one triangle, with the edge-advance routines in
// between. One `EdgeRecord` describes the triangle, the `SpanState` globals
// name the routines and carry the per-column steps, and the row flags and the
// depth buffer hold what the span routines draw against.
//
// Rows and columns are 3D pixels from the origin of the 3D image; at detail
// level 1 one 3D pixel covers 2 by 2 screen pixels. Edges are 16.16 fixed
// point, depths 21.11; attribute steps are 32.32 with the whole part scaled
// to the unit of the address it steps (rows of 256 bytes, texel addresses),
// and fractions start at one half.
#pragma once

#include <cstdint>

#include "game/records/render_object_records.h"
#include "runtime/machine/guest_record.h"

// A 32.32 step: the fraction in the low word, the whole part in the high.
class FixedStep : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int64_t> value() const { return field<std::int64_t>(0); }
  constexpr GuestField<std::uint32_t> fraction() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::int32_t> whole() const { return field<std::int32_t>(4); }
};

// A step of the texture's v: the v fraction step, then the texel step (the
// whole u step plus the whole v step times the row length), then the row
// length added to the texel address when the v fraction carries.
class TexelStep : public FixedStep {
 public:
  using FixedStep::FixedStep;

  constexpr GuestField<std::int32_t> texel_step() const { return whole(); }
  constexpr GuestField<std::int32_t> row_length() const { return field<std::int32_t>(8); }
};

// The ten fields with which the left edge walks the rows of a colour table
// (`LightTable` for the light level, `FogTable` for the fog level): the
// fraction and the table row at the left edge and at M, and the steps per row
// along the left edge (second part and current part) and per column.
class ColourRowWalk : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::uint32_t> fraction() const { return field<std::uint32_t>(0); }
  constexpr GuestField<std::uint32_t> fraction_of_m() const { return field<std::uint32_t>(4); }
  constexpr FixedStep step_2() const { return record<FixedStep>(8); }
  constexpr FixedStep step() const { return record<FixedStep>(16); }
  constexpr FixedStep step_x() const { return record<FixedStep>(24); }
  constexpr GuestField<std::uint32_t> row() const { return field<std::uint32_t>(32); }
  constexpr GuestField<std::uint32_t> row_of_m() const { return field<std::uint32_t>(36); }
};

// `EdgeRecord`: the triangle being filled. T, M and B are its top, middle and
// bottom corners; the long edge runs from T to B. "Step 2" fields are for the
// second part, below M.
class EdgeRecord : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 248;
  using GuestRecord::GuestRecord;

  // The flat colour, the `Picture` of a textured mode, or the kind-4
  // colour argument.
  constexpr GuestField<std::uint32_t> colour() const { return field<std::uint32_t>(4); }
  constexpr GuestField<std::uint32_t> mode_word() const { return field<std::uint32_t>(8); }
  // Rows left in the first part (T to M) and in the second (M to B).
  constexpr GuestField<std::int32_t> rows_1() const { return field<std::int32_t>(12); }
  constexpr GuestField<std::int32_t> rows_2() const { return field<std::int32_t>(16); }
  // Left and right edge x, 16.16.
  constexpr GuestField<std::int32_t> xl() const { return field<std::int32_t>(20); }
  constexpr GuestField<std::int32_t> xr() const { return field<std::int32_t>(24); }
  // x steps per row of the edges T-B, T-M and M-B, and x of M, 16.16.
  constexpr GuestField<std::int32_t> slope_tb() const { return field<std::int32_t>(28); }
  constexpr GuestField<std::int32_t> x_of_m() const { return field<std::int32_t>(32); }
  constexpr GuestField<std::int32_t> slope_tm() const { return field<std::int32_t>(36); }
  constexpr GuestField<std::int32_t> slope_mb() const { return field<std::int32_t>(40); }
  // Depth at the left edge and at M (21.11), and its steps per row along
  // the left edge and per column.
  constexpr GuestField<std::uint32_t> depth() const { return field<std::uint32_t>(44); }
  constexpr GuestField<std::uint32_t> depth_of_m() const { return field<std::uint32_t>(48); }
  constexpr GuestField<std::int32_t> depth_step_2() const { return field<std::int32_t>(52); }
  constexpr GuestField<std::int32_t> depth_step() const { return field<std::int32_t>(56); }
  constexpr GuestField<std::int32_t> depth_step_x() const { return field<std::int32_t>(60); }
  constexpr ColourRowWalk light() const { return record<ColourRowWalk>(64); }
  constexpr ColourRowWalk fog() const { return record<ColourRowWalk>(104); }
  // Texture fractions at the left edge and at M.
  constexpr GuestField<std::uint32_t> u_fraction() const { return field<std::uint32_t>(144); }
  constexpr GuestField<std::uint32_t> v_fraction() const { return field<std::uint32_t>(148); }
  constexpr GuestField<std::uint32_t> u_fraction_of_m() const {
    return field<std::uint32_t>(152);
  }
  constexpr GuestField<std::uint32_t> v_fraction_of_m() const {
    return field<std::uint32_t>(156);
  }
  // Texture steps per column, per row along the left edge, and per row in
  // the second part; each whole u step is folded into the texel step of v.
  constexpr FixedStep u_step_x() const { return record<FixedStep>(160); }
  constexpr FixedStep u_step() const { return record<FixedStep>(172); }
  constexpr FixedStep u_step_2() const { return record<FixedStep>(184); }
  constexpr TexelStep v_step_x() const { return record<TexelStep>(196); }
  constexpr TexelStep v_step() const { return record<TexelStep>(208); }
  constexpr TexelStep v_step_2() const { return record<TexelStep>(220); }
  // Addresses of the texel at the left edge and at M.
  constexpr GuestField<std::uint32_t> texel() const { return field<std::uint32_t>(232); }
  constexpr GuestField<std::uint32_t> texel_of_m() const { return field<std::uint32_t>(236); }
  // `TranslucencyTable` rows: k for the pixel already on screen, 64 - k for
  // the new colour.
  constexpr GuestField<std::uint32_t> translucency_row_on_screen() const {
    return field<std::uint32_t>(240);
  }
  constexpr GuestField<std::uint32_t> translucency_row_new() const {
    return field<std::uint32_t>(244);
  }
};

inline constexpr EdgeRecord kEdgeRecord{0x636E14};

// `SpanState`: the set-up writes these globals and the span routines read
// them; the left-edge routines are read by the edge advances, the four
// accumulators belong to the span routines, which also advance the three row
// addresses and the row budget. The per-column steps of an attribute are
// loaded only when it varies along a row in the triangle's mode; the others
// keep what an earlier triangle left.
struct SpanState {
  // Address of the `EdgeRecord` (always kEdgeRecord).
  static constexpr GuestField<std::uint32_t> edge_record{0x636F50};
  // Screen address of column 0 of the current row.
  static constexpr GuestField<std::uint32_t> screen_row{0x636F54};
  // Depth-buffer address of column 0 of the current row, and the address of
  // its row flag (depth-tested drawing only).
  static constexpr GuestField<std::uint32_t> depth_row{0x636F58};
  static constexpr GuestField<std::uint32_t> row_flag{0x636F5C};
  // Guest code addresses of the mode's left-edge step and turn routines and
  // of the triangle's edge advance.
  static constexpr GuestField<std::uint32_t> left_step_routine{0x6370A4};
  static constexpr GuestField<std::uint32_t> left_turn_routine{0x6370A8};
  static constexpr GuestField<std::uint32_t> edge_advance{0x6370B0};
  // Per-column texture steps: u and v fractions, the texel step, and the row
  // length added when v carries.
  static constexpr GuestField<std::uint32_t> u_step_x_fraction{0x6370AC};
  static constexpr GuestField<std::uint32_t> v_step_x_fraction{0x6370B8};
  static constexpr GuestField<std::int32_t> texel_step_x{0x6370D8};
  static constexpr GuestField<std::int32_t> v_carry_step{0x6370B4};
  // Per-column colour-row steps: whole rows (times 256) and fractions.
  static constexpr GuestField<std::int32_t> light_step_x_rows{0x6370C4};
  static constexpr GuestField<std::uint32_t> light_step_x_fraction{0x6370CC};
  static constexpr GuestField<std::int32_t> fog_step_x_rows{0x6370C8};
  static constexpr GuestField<std::uint32_t> fog_step_x_fraction{0x6370D0};
  // The span routine's running fractions, loaded at each row.
  static constexpr GuestField<std::uint32_t> u_accumulator{0x6370C0};
  static constexpr GuestField<std::uint32_t> v_accumulator{0x6370BC};
  static constexpr GuestField<std::uint32_t> light_accumulator{0x6370E0};
  static constexpr GuestField<std::uint32_t> fog_accumulator{0x6370D4};
  // (u step x fraction != 0) + 2 x (v step x fraction != 0); 0 without
  // texture.
  static constexpr GuestField<std::uint32_t> texture_stepping{0x6370DC};
  // Rows left; the span routine stops when it reaches 0.
  static constexpr GuestField<std::int32_t> row_budget{0x6370E4};
};

// Row flags: one byte per row of the 3D image, 0 while the row's depth
// entries have not been cleared in this pass. The high-resolution pass of the
// runtime supplies a base of its own while it is open.
struct RowFlags {
  static constexpr std::uint32_t kBase = 0x636A14;
  static constexpr std::uint32_t kRows = 1024;
};

// The row flags in use: those of the runtime's high-resolution pass while one
// is open, else the engine's own.
std::uint32_t row_flag_base();

// The eight span routine tables of the data image, 48 guest code addresses
// each, one after another: with the depth buffer first, then without; within
// each, the doubled pixels of detail level 1 first, then the single pixels;
// within each, the blend bit set first, then clear.
inline constexpr std::uint32_t kSpanRoutineTables = 0x5888AC;
inline constexpr std::uint32_t kSpanRoutineTableEntries = 48;
inline constexpr std::uint32_t kSpanRoutineTableBytes = 4 * kSpanRoutineTableEntries;

enum class DepthTest { tested, untested };

// The attributes whose per-column steps the span start loads for a polygon
// mode: those of its vertex records, except for mode 4, which steps none.
constexpr PolygonAttributes span_step_attributes(std::uint32_t mode) {
  return mode == 4 ? PolygonAttributes{} : polygon_mode_attributes(mode);
}

// The guest code address of the span routine for a triangle: the table by the
// depth test, the detail level and the mode word's blend bit; the entry
// 4 x polygon mode + 2 x (light varies along a row) + (fog varies along a
// row), where a variation counts only for an attribute that the mode steps.
// A polygon mode beyond the tables (above 11) has no routine: 0.
std::uint32_t span_routine(DepthTest depth, std::int32_t detail_level, std::uint32_t mode_word,
                           bool light_varies, bool fog_varies);
