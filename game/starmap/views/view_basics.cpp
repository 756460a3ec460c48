/*
 * Gives the map views their common steps, mostly by passing values on to game functions through
 * game_call. Pictures pass a bounds check before they are drawn. Points are built from the
 * settings, a place entry or the world database as three 32-bit values, are projected to 16-bit
 * screen coordinates, and then feed the lines and labels. project_map_point takes no view of its
 * own, so set_world_map_view has to come first.
 */
#include "game/starmap/views/view_basics.h"

#include "game/binding/game_function.h"
#include "game/interface/points.h"
#include "game/starmap/database/place_entries.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The bundle record whose items fill the picture array.
constexpr std::int32_t kViewOriginX = 194;
constexpr std::int32_t kViewOriginY = 184;
constexpr std::uint32_t kLabelMeasuredCharacters = 1000;
constexpr std::int32_t kLabelRightEdge = 384;
constexpr std::int32_t kLabelGap = 9;

}  // namespace

// The bundle is tested before its item count is asked for, and a negative index is refused before
// the cast to unsigned could turn it into a huge one. With 12 items, indices 0 to 11 pass.
std::optional<std::uint32_t> world_view_picture(std::int32_t index) {
  const std::uint32_t bundle = kScreenBundle.get();
  if (bundle == 0 || kWorldPictures.get() == 0 || index < 0) return std::nullopt;
  const auto count = static_cast<std::int16_t>(game_call<GameFn::indexed_resource_count>(bundle));
  if (index >= count) return std::nullopt;
  return world_picture(static_cast<std::uint32_t>(index));
}

void draw_world_view_picture(std::int32_t index, std::int32_t x, std::int32_t y, PictureDraw draw) {
  const std::optional<std::uint32_t> picture = world_view_picture(index);
  if (!picture) return;
  if (draw == PictureDraw::clipped)
    game_call<GameFn::draw_picture_clipped>(x, y, *picture);
  else
    game_call<GameFn::draw_picture>(x, y, *picture);
}

void set_world_map_view(std::uint32_t centre, std::int32_t scale) {
  GuestFrame origin(Point2D::kBytes);
  game_call<GameFn::map_point_set>(origin.address(), kViewOriginX, kViewOriginY);
  game_call<GameFn::map3d_set_view>(std::int32_t{kWorldSettings.view_angle(0).get()},
                                    std::int32_t{kWorldSettings.view_angle(1).get()}, centre,
                                    origin.address(), scale);
}

ScreenPoint project_map_point(const MapPoint& point) {
  GuestFrame out(Point2D::kBytes);
  // Each coordinate keeps its low 16 bits, read as signed: 40000 would reach the projection as
  // -25536.
  game_call<GameFn::map3d_project>(std::int32_t{static_cast<std::int16_t>(point[0])},
                                   std::int32_t{static_cast<std::int16_t>(point[1])},
                                   std::int32_t{static_cast<std::int16_t>(point[2])},
                                   out.address());
  const Point2D projected(out.address());
  return {projected.x().get(), projected.y().get()};
}

void draw_map_line(ScreenPoint a, ScreenPoint b, std::uint32_t colour) {
  game_call<GameFn::draw_line_in_clip>(std::int32_t{a.x}, std::int32_t{a.y}, std::int32_t{b.x},
                                       std::int32_t{b.y}, colour);
}

MapPoint place_entry_position(const PlaceEntry& entry) {
  return {entry.coordinate(0).get(), entry.coordinate(1).get(), entry.coordinate(2).get()};
}

MapPoint cursor_point() {
  MapPoint point{};
  // Cell 3 with position 7 inside it gives 3 * 20 + 7 = 67 on that axis.
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    point[axis] = kWorldSettings.cursor_cell(axis).get() * kMapCellUnits +
                  kWorldSettings.cursor_position(axis).get();
  return point;
}

MapPoint ship_position() {
  const WorldDatabase database = world_database();
  return {database.position(0).get(), database.position(1).get(), database.position(2).get()};
}

void clear_map_rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  game_call<GameFn::fill_screen_rect>(x1, y1, x2, y2, kMapBackground);
  game_call<GameFn::mark_rect_dirty>(x1, y1, x2, y2);
}

void draw_marker_label(ScreenPoint marker, std::uint32_t text, std::uint32_t colour) {
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kMapLabelFont);
  game_call<GameFn::set_text_colours>(colour, kMapBackground);
  // The width depends on the font, so the measurement follows select_font. At width 60, a marker
  // at x 300 gets its label at 309; at x 320 the sum 389 passes the edge, and the label starts at
  // 384 - 60 = 324.
  const auto width =
      static_cast<std::int32_t>(game_call<GameFn::measure_text>(text, kLabelMeasuredCharacters));
  if (marker.x + width + kLabelGap >= kLabelRightEdge)
    game_call<GameFn::draw_text>(kLabelRightEdge - width, marker.y - 12, text);
  else
    game_call<GameFn::draw_text>(marker.x + kLabelGap, marker.y - 4, text);
  game_call<GameFn::restore_text_state>();
}
