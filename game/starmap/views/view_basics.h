// What the world screen's map views share: the screen's pictures bounded by
// the loaded bundle, the view set-up of the small map viewer, projections of
// single map points, the cursor point, cleared rectangles and the label that
// names a marker.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "game/starmap/database/place_entries.h"

// The map area's background colour.
inline constexpr std::int32_t kMapBackground = 128;
// Map units per cell of the 8 x 8 x 8 grid.
inline constexpr std::int32_t kMapCellUnits = 20;
// The clip rectangle record of the map's wire drawers (four i32).
inline constexpr std::uint32_t kMapClipRecord = 0x559EC0;
// Map flag bits: grid box and cell cube (lattice and stalks in the cell
// view), item-list map, plus marks, ring marks.
inline constexpr std::uint16_t kMapFlagBox = 0x01;
inline constexpr std::uint16_t kMapFlagItemList = 0x02;
inline constexpr std::uint16_t kMapFlagPlus = 0x04;
inline constexpr std::uint16_t kMapFlagRing = 0x08;

// The text of a label: the world screen's small font.
inline constexpr std::uint32_t kMapLabelFont = 0;

// Entry `index` of the world screen's picture array; none when no bundle is
// loaded or the index lies outside the bundle's items.
std::optional<std::uint32_t> world_view_picture(std::int32_t index);

// Draws picture `index` of the world screen with its top-left corner at
// (x, y), cut to the blit clip or opaque and unclipped; nothing for an index
// outside the bundle.
enum class PictureDraw { clipped, opaque };
void draw_world_view_picture(std::int32_t index, std::int32_t x, std::int32_t y,
                             PictureDraw draw = PictureDraw::clipped);

// Sets the map viewer's view from the screen's two view angles, the centre
// (three i32 at `centre`), the screen origin (194, 184) and `scale`.
void set_world_map_view(std::uint32_t centre, std::int32_t scale);

struct ScreenPoint {
  std::int16_t x, y;
};
using MapPoint = std::array<std::int32_t, 3>;

// `map3d_project` of a point whose coordinates are passed as 16-bit values.
ScreenPoint project_map_point(const MapPoint& point);

// A line through `draw_line_in_clip`: drawn only when both ends lie inside
// the primitives' clip rectangle.
void draw_map_line(ScreenPoint a, ScreenPoint b, std::uint32_t colour);

// The position of a sub-entry of the world's entry tables.
MapPoint place_entry_position(const PlaceEntry& entry);

// The cursor point: cell * 20 + position inside the cell on each axis.
MapPoint cursor_point();
// The ship's position from the world database.
MapPoint ship_position();

// Fills the inclusive rectangle with the background colour and marks it
// dirty.
void clear_map_rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// Draws `text` in the label font and `colour` (shadow in the background
// colour) beside the marker at (x, y): 9 pixels right of it and 4 above, or,
// when it would reach x 384, right-aligned ending there and 12 above.
void draw_marker_label(ScreenPoint marker, std::uint32_t text, std::uint32_t colour);
