/*
 * Draws two overlays onto the map through the shared projection: the wire cube of the cursor cell
 * with its coordinate digits, and the route line with its distance. Each entry point first sets
 * the view, since every later projection depends on it. The cell, the cursor point and the
 * distance come from the world settings, the state of the journey from the world database. During
 * a journey the route first brings that state up to date and only then reads the ship's position.
 */
#include "game/starmap/views/cell_overlays.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "game/binding/game_function.h"
#include "game/shell/guest_format.h"
#include "game/starmap/database/journey_course.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/views/view_basics.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The address of a view centre, handed to `set_world_map_view` as three 32-bit coordinates.
constexpr std::uint32_t kCubeCentre = 0x55A0FC;
constexpr std::uint32_t kRouteCentre = 0x55A108;
constexpr std::uint32_t kCubeColour = 138;
// The coordinate digits of x, y and z, 8 pixels apart.
constexpr std::array<std::uint32_t, 3> kDigitColours = {211, 207, 199};
constexpr std::int32_t kDigitStep = 8;
// The furthest right the first digit may start; the other two then stand at 371 and 379.
constexpr std::int32_t kDigitsRightmost = 363;
constexpr std::uint32_t kCursorLineColour = 144;
constexpr std::uint32_t kJourneyLineColour = 167;
constexpr std::int32_t kShipMarkerPicture = 91;
constexpr std::int32_t kDestinationMarkerPicture = 92;
constexpr std::uint32_t kRouteDistanceScale = 0x4F5032;
constexpr std::uint32_t kRouteDistanceFormat = 0x4F5029;
constexpr std::uint32_t kDistanceBytes = 64;
constexpr std::uint32_t kRouteMeasuredCharacters = 1000;

// The corners in the order the edges name them: the floor square, the top
// square, then the edges between them.
constexpr std::array<MapPoint, 8> kCubeCorners = {
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
constexpr std::array<std::pair<int, int>, 12> kCubeEdges = {{
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};

// A one-character text: '0' plus the low byte of the value.
void draw_digit(std::int32_t x, std::int32_t y, std::int32_t value, std::uint32_t colour) {
  // Two bytes, the character and its NUL. A value from 0 to 9 gives its digit, so 7 gives '7';
  // larger values run on into the characters behind '9'.
  GuestFrame text(2);
  wr8(text.address(), static_cast<std::uint8_t>('0' + static_cast<std::uint8_t>(value)));
  wr8(text.address() + 1, 0);
  game_call<GameFn::set_text_colours>(colour, kMapBackground);
  game_call<GameFn::draw_text>(x, y, text.address());
}

// The distance to the cursor point cut to the precision of the scale factor.
void format_distance(std::uint32_t text) {
  const long double scale = rdf64(kRouteDistanceScale);
  const long double distance = kWorldSettings.estimate_distance().get();
  // Cuts and does not round: with a scale of 10, a distance of 12.37 becomes 123.7, then 123, and
  // is shown from 12.3.
  const auto shown = static_cast<double>(x87_truncate<std::int32_t>(distance * scale) / scale);
  const auto bits = std::bit_cast<std::uint64_t>(shown);
  // The format takes guest words, so the double is passed as two of them, the low half first.
  format_guest_words_into(text, kDistanceBytes, kRouteDistanceFormat,
                          static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32));
}

// The distance beside the middle of the line: left of it when the line falls
// from upper left to lower right, else right of and below it.
void draw_distance(ScreenPoint ship, ScreenPoint cursor) {
  GuestFrame text(kDistanceBytes);
  format_distance(text.address());
  // Both differences have the same sign when the line falls to the right: a ship at (100, 50) and
  // a cursor at (200, 150) give -100 and -100, a positive product, so the text ends 4 pixels left
  // of the middle (150, 100). A level or upright line gives 0 and takes the other branch.
  const std::int32_t dx = ship.x - cursor.x, dy = ship.y - cursor.y;
  const std::int32_t mx = (ship.x + cursor.x) / 2, my = (ship.y + cursor.y) / 2;
  game_call<GameFn::save_text_state>();
  // The font has to be selected before the text is measured, or the width would belong to whatever
  // font was set before.
  game_call<GameFn::select_font>(kMapLabelFont);
  game_call<GameFn::set_text_colours>(kCursorLineColour, kMapBackground);
  if (dx * dy > 0) {
    const auto width = static_cast<std::int32_t>(
        game_call<GameFn::measure_text>(text.address(), kRouteMeasuredCharacters));
    game_call<GameFn::draw_text>(mx - width - 4, my, text.address());
  } else {
    game_call<GameFn::draw_text>(mx + 4, my + 8, text.address());
  }
  game_call<GameFn::restore_text_state>();
}

bool travelling() { return world_database().travelling().get() != 0; }

}  // namespace

void world_draw_cell_cube() {
  set_world_map_view(kCubeCentre, static_cast<std::int32_t>(game_call<GameFn::map_view_scale>()));
  std::array<ScreenPoint, 8> corners{};
  std::int32_t right = 0, bottom = 0;
  // Projects the corners once for all twelve edges and keeps the largest x and y, which place the
  // digits just outside the lower right of the cube.
  for (std::size_t i = 0; i < corners.size(); ++i) {
    MapPoint corner{};
    // A corner is the cell index plus 0 or 1 on each axis, scaled to map units, so neighbouring
    // cells share their corners exactly.
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      corner[axis] =
          (kWorldSettings.cursor_cell(axis).get() + kCubeCorners[i][axis]) * kMapCellUnits;
    corners[i] = project_map_point(corner);
    right = std::max<std::int32_t>(right, corners[i].x);
    bottom = std::max<std::int32_t>(bottom, corners[i].y);
  }
  for (const auto& [from, to] : kCubeEdges) draw_map_line(corners[from], corners[to], kCubeColour);
  const std::int32_t x = std::min(right + 2, kDigitsRightmost);
  const std::int32_t y = bottom + 2;
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kMapLabelFont);
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    draw_digit(x + kDigitStep * static_cast<std::int32_t>(axis), y,
               kWorldSettings.cursor_cell(axis).get(), kDigitColours[axis]);
  game_call<GameFn::restore_text_state>();
}

void world_draw_route() {
  set_world_map_view(kRouteCentre, static_cast<std::int32_t>(game_call<GameFn::map_view_scale>()));
  if (travelling()) {
    // The journey is advanced before the positions are read below; done later, the line and the
    // ship's picture would show the state before this tick.
    game_call<GameFn::world_travel_tick>();
    game_call<GameFn::world_travel_estimate>();
    game_call<GameFn::travel_time_breakdown>();
  }
  const ScreenPoint ship = project_map_point(ship_position());
  const ScreenPoint cursor = project_map_point(cursor_point());
  draw_map_line(ship, cursor, kCursorLineColour);
  draw_distance(ship, cursor);
  // Asked again and not remembered from above, so a journey that is no longer under way after the
  // tick is drawn without a destination.
  if (!travelling()) {
    draw_world_view_picture(kShipMarkerPicture, ship.x, ship.y);
    return;
  }
  const WorldDatabase database = world_database();
  const ScreenPoint destination = project_map_point({database.journey_destination(0).get(),
                                                     database.journey_destination(1).get(),
                                                     database.journey_destination(2).get()});
  draw_map_line(ship, destination, kJourneyLineColour);
  // The pictures come after both lines, so that they cover the line ends.
  draw_world_view_picture(kShipMarkerPicture, ship.x, ship.y);
  draw_world_view_picture(kDestinationMarkerPicture, destination.x, destination.y);
  draw_marker_label(destination, kDestinationName, kJourneyLineColour);
}
