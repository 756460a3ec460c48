// The polygon scan set-up: a clipped convex polygon of `ScreenVertex`
// records becomes a fan of triangles; each is sorted by row, its edge slopes
// and the fixed-point gradients of depth, light, fog and texture go into the
// `EdgeRecord`, and one span routine fills it, calling back an edge advance at
// the end of every row.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The work globals of the triangle being set up.
struct ScanTriangle {
  // `TranslucencyTable` rows of the last translucent polygon: for the new
  // colour, and for the pixel already on screen.
  static constexpr GuestField<std::uint32_t> translucency_row_new{0x636F10};
  static constexpr GuestField<std::uint32_t> translucency_row_on_screen{0x636F14};
  // Gradients of the attribute being set up, 16.16: per row and per column.
  static constexpr GuestField<std::int32_t> row_gradient{0x636F18};
  static constexpr GuestField<std::int32_t> column_gradient{0x636F4C};
  // Doubled signed area: positive when M lies left of the long edge T-B.
  static constexpr GuestField<std::int32_t> area{0x636F1C};
  // 1 when M lies right of the long edge, else 0.
  static constexpr GuestField<std::uint32_t> orientation{0x636F20};
  // Addresses of the corners: the bottom, middle and top after sorting.
  static constexpr GuestField<std::uint32_t> corner_b{0x636F24};
  static constexpr GuestField<std::uint32_t> corner_m{0x636F28};
  static constexpr GuestField<std::uint32_t> corner_t{0x636F2C};
  // 2^30 / area.
  static constexpr GuestField<std::int32_t> inverse_area{0x636F34};
  static constexpr GuestField<std::int32_t> dy_mb{0x636F30};
  static constexpr GuestField<std::int32_t> dx_mb{0x636F38};
  static constexpr GuestField<std::int32_t> dy_tb{0x636F3C};
  static constexpr GuestField<std::int32_t> dx_tb{0x636F40};
  static constexpr GuestField<std::int32_t> dy_tm{0x636F44};
  static constexpr GuestField<std::int32_t> dx_tm{0x636F48};
};

// The left-edge routine tables of the data image, 12 guest code addresses
// each, indexed by the polygon mode.
inline constexpr std::uint32_t kLeftStepRoutineTable = 0x56CBB8;
inline constexpr std::uint32_t kLeftTurnRoutineTable = 0x56CB88;

// Translucency at or above which a polygon blends; at exactly the limit it is
// not drawn.
inline constexpr std::int32_t kBlendTranslucency = 0x100;
inline constexpr std::int32_t kInvisibleTranslucency = 0x4000;

// The entry points: `scan_polygon` tests and writes the depth buffer, the
// other does not.
void scan_polygon(std::uint32_t vertices, std::uint32_t colour, std::uint32_t mode_word,
                  std::int32_t count, std::int32_t translucency);
void scan_polygon_no_depth(std::uint32_t vertices, std::uint32_t colour, std::uint32_t mode_word,
                           std::int32_t count, std::int32_t translucency);

// The steps, each reached through the function table.
std::uint32_t sort_triangle();
void set_up_triangle();
void compute_edge_slopes();
void compute_depth_gradients();
void set_up_light_gradients();
void set_up_fog_gradients();
void set_up_texture_gradients();
void make_attribute_steps(std::uint32_t column_slot, std::uint32_t first_part_slot,
                          std::uint32_t second_part_slot);
std::uint32_t start_spans_depth(std::int32_t row_budget);
std::uint32_t start_spans(std::int32_t row_budget);
