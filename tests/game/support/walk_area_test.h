// The walk areas of one view of a location, loaded by `load_location_areas`
// from an area resource of the resource blob fakes, with the palette's
// loading faked; objects and sprites standing in the scene; and a heading
// table of the game's data with eight sectors of 45 degrees.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "tests/game/support/area_resource_builder.h"
#include "tests/game/support/script_test.h"

// The location and view of the tests, and the names of the view's resources.
inline constexpr std::int32_t kWalkLocation = 7;
inline constexpr std::int32_t kWalkView = 2;
inline constexpr std::string_view kAreaResourceName = "L7V2.WLK";
inline constexpr std::string_view kPaletteResourceName = "L7V2.PAL";

// Codes of the heading table that the fixture pokes (poke_compass_headings).
inline constexpr std::int16_t kHeadingUp = 0;
inline constexpr std::int16_t kHeadingRight = 2;
inline constexpr std::int16_t kHeadingDown = 4;
inline constexpr std::int16_t kHeadingLeft = 6;
// The heading of a route's first point.
inline constexpr std::int16_t kStartHeading = 6;

// A route point as a test reads it.
struct RouteStop {
  std::int32_t x, y;
  std::int16_t heading, area;
  friend bool operator==(const RouteStop&, const RouteStop&) = default;
};
void PrintTo(const RouteStop& stop, std::ostream* out);

class WalkAreaTest : public ScriptTest {
 protected:
  void SetUp() override;

  // Adds a view to the location's view table (which the fixture makes with
  // the test's view, whose spot sets hold spot p of set v at (100 v + p,
  // 10 v + p)).
  std::uint32_t add_view(std::int32_t id, std::string_view palette, std::string_view areas);
  // Serves the resource as the test view's areas and loads the view.
  void load_areas(const std::vector<AreaPlan>& areas);
  void load_area_bytes(const Bytes& resource);
  static void load_view(std::int32_t location, std::int32_t view);

  // Of the loaded table: entry k and its record.
  static std::uint32_t area_entry(std::int32_t k);
  static std::uint32_t area_record(std::int32_t k);
  // The enabled byte of area k in the flag record of the current location
  // and view.
  static std::uint32_t enabled_address(std::int32_t k);

  // An object with a sprite whose last route point was in `sprite_area` (or
  // without a sprite), standing in its own walk area (-1 none).
  std::uint32_t make_walker(std::int32_t id, std::int32_t x, std::int32_t y,
                            std::int32_t own_area = -1, bool with_sprite = false,
                            std::int32_t sprite_area = -1);
  // An object of the scene's placed objects, `width` wide, without a sprite
  // or with one that walks.
  std::uint32_t place_obstacle(std::int32_t id, std::int32_t x, std::int32_t y, std::int16_t width,
                               bool walking = false);

  // `route_search` for `object` from (x1, y1) to (x2, y2): the route's points.
  static std::vector<RouteStop> search(std::uint32_t object, std::int32_t x1, std::int32_t y1,
                                       std::int32_t x2, std::int32_t y2);
  static std::vector<RouteStop> route_stops(std::uint32_t buffer, std::int32_t count);

 private:
  std::uint32_t view_table_ = 0;
};
