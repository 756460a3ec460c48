// The walk-area resource of a location view, the saved-game chunk of the
// areas' enabled bytes, and the heading table of the data image by which
// routes through the areas take their direction codes. The resource is built from a list of areas:
// the area count, an entry (id, record offset) for each area, then the
// records one after the other, each the enabled default, a free search mark,
// a spare byte, the vertex count, the vertices (x, y, scale) and the links
// (area id, door edge) behind their count.
//
//   area_resource({{3, rectangle(0, 0, 100, 50), {{4, 1}}}, {4, rectangle(100, 0, 200, 50)}});
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/bytes.h"

struct AreaVertexPlan {
  std::int16_t x, y;
  std::int16_t scale = 256;
};

struct AreaLinkPlan {
  std::int8_t area_id;
  std::int8_t edge;  // the edge from vertex edge to vertex edge + 1
};

struct AreaPlan {
  AreaPlan(std::int32_t id_, std::vector<AreaVertexPlan> vertices_,
           std::vector<AreaLinkPlan> links_ = {}, std::uint8_t enabled_ = 1)
      : id(id_), vertices(std::move(vertices_)), links(std::move(links_)), enabled(enabled_) {}

  std::int32_t id;
  std::vector<AreaVertexPlan> vertices;
  std::vector<AreaLinkPlan> links;
  std::uint8_t enabled;
  // False: a negative vertex count, an area without an outline (its record
  // is the header alone).
  bool outline = true;
};

// The corners (x1, y1), (x2, y1), (x2, y2), (x1, y2), all at one scale; the
// edges run top, right, bottom, left (edges 0 to 3).
std::vector<AreaVertexPlan> rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                      std::int16_t y2, std::int16_t scale = 256);

Bytes area_resource(const std::vector<AreaPlan>& areas);
// The `AreaRecord` of one area, as the resource holds it.
Bytes area_record(const AreaPlan& area);

// One `AreaFlagRecord` as a saved game holds it: location, view, area
// count, the enabled bytes and three zero bytes.
struct AreaFlagPlan {
  std::int32_t location, view;
  Bytes enabled;
};
Bytes area_flag_record(const AreaFlagPlan& record);
// The saved-game chunk of flag records: each record behind its byte count,
// then the end mark 0xFFFFFFFF.
Bytes area_flag_chunk(const std::vector<AreaFlagPlan>& records);

// Where the record of area k begins in the resource that `area_resource`
// makes of `areas`.
std::uint32_t area_record_offset(const std::vector<AreaPlan>& areas, std::size_t k);

// The heading table that walking tests poke: a heading below 23 degrees gives
// code 0 (up), below 68 code 1, and so on to code 7 below 338; 338 and above
// give 0, past the table's end. Radians become degrees times 180 over pi.
inline constexpr std::array<std::int32_t, 8> kCompassSectorLimits = {23,  68,  113, 158,
                                                                     203, 248, 293, 338};
// Pokes that heading table and the two conversion constants.
void poke_compass_headings();
