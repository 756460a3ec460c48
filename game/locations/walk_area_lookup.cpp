#include "game/locations/walk_area_lookup.h"

#include <algorithm>
#include <optional>

#include "game/binding/game_function.h"
#include "game/locations/area_geometry.h"
#include "game/locations/route_records.h"
#include "game/records/walk_area_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// Points are searched in squares of these half-widths around a point.
constexpr std::int32_t kSquareRadius = 10;
// Scales above the ceiling are drawn at full size, and none below the floor.
constexpr std::int32_t kScaleCeiling = 300;
constexpr std::int32_t kFullSize = 256;
constexpr std::int32_t kScaleFloor = 2;
// The area of every point while the view has no area table.
constexpr std::int32_t kAreaWithoutTable = -1;
// Debug line of the game's data.
constexpr std::uint32_t kNoInsidePointMessage = 0x4F4720;

constexpr std::uint8_t kEnabled = 1;
constexpr std::uint8_t kDisabled = 0;

bool contains(const AreaRecord& area, std::int32_t x, std::int32_t y) {
  return game_call<GameFn::area_contains_point>(area.address(), x, y) != 0;
}

// The area's enabled byte; nothing when the area has no flag.
std::optional<std::uint8_t> enabled_byte(const AreaEntry& entry) {
  const std::uint32_t flag = game_call<GameFn::area_flag_pointer>(entry.id().get());
  if (flag == 0) return std::nullopt;
  return rd8(flag);
}

// Each offset of the squares around a point, by radius, then x, then y, until
// `visit` answers true; the offsets of smaller squares come again in larger
// ones.
template <typename Visit>
bool visit_squares(Visit visit) {
  for (std::int32_t r = 1; r <= kSquareRadius; ++r)
    for (std::int32_t a = -r; a <= r; ++a)
      for (std::int32_t b = -r; b <= r; ++b)
        if (visit(a, b)) return true;
  return false;
}

std::uint32_t first_enabled_holding(const AreaTable& table, std::int32_t x, std::int32_t y) {
  const std::int32_t count = table.count().get();
  for (std::int32_t k = 0; k < count; ++k) {
    const AreaEntry entry = table.entry(k);
    if (contains(entry.area(), x, y) && enabled_byte(entry) == kEnabled) return entry.address();
  }
  return 0;
}

// The first enabled area holding a point of the squares around (x, y), else
// the first area with a flag that holds one.
std::uint32_t search_squares(const AreaTable& table, std::int32_t x, std::int32_t y) {
  const std::int32_t count = table.count().get();
  std::uint32_t found = 0;
  std::uint32_t fallback = 0;
  visit_squares([&](std::int32_t a, std::int32_t b) {
    for (std::int32_t k = 0; k < count; ++k) {
      const AreaEntry entry = table.entry(k);
      if (!contains(entry.area(), wrapping_add(x, a), wrapping_add(y, b))) continue;
      const std::optional<std::uint8_t> enabled = enabled_byte(entry);
      if (!enabled) continue;
      if (*enabled == kEnabled) {
        found = entry.address();
        return true;
      }
      if (fallback == 0) fallback = entry.address();
    }
    return false;
  });
  return found != 0 ? found : fallback;
}

std::int32_t clamped_scale(std::int32_t scale) {
  if (scale > kScaleCeiling) return kFullSize;
  return scale < kScaleFloor ? kScaleFloor : scale;
}

// The area's scale at (x, y) from the plane through its vertices.
std::int32_t scale_at(const AreaRecord& area, std::int32_t x, std::int32_t y) {
  const std::int32_t count = std::max<std::int32_t>(area.vertex_count().get(), 0);
  GuestFrame plane(kPlaneVertexBytes * static_cast<std::uint32_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const AreaVertex vertex = area.vertex(i);
    const std::uint32_t at = plane.address() + kPlaneVertexBytes * static_cast<std::uint32_t>(i);
    wr32(at, static_cast<std::uint32_t>(std::int32_t{vertex.x().get()}));
    wr32(at + 4, static_cast<std::uint32_t>(std::int32_t{vertex.y().get()}));
    wr32(at + 8, static_cast<std::uint32_t>(std::int32_t{vertex.scale().get()}));
  }
  return clamped_scale(
      static_cast<std::int32_t>(game_call<GameFn::area_plane_at>(plane.address(), count, x, y)));
}

bool is_vertex(const AreaRecord& area, std::int32_t x, std::int32_t y) {
  const std::int32_t count = area.vertex_count().get();
  for (std::int32_t i = 0; i < count; ++i)
    if (area.vertex(i).x().get() == x && area.vertex(i).y().get() == y) return true;
  return false;
}

}  // namespace

std::uint32_t area_find_at(std::int32_t x, std::int32_t y, std::int8_t mode) {
  const std::uint32_t table_address = current_area_table().get();
  if (table_address == 0) return 0;
  const AreaTable table(table_address);
  if (mode == 0) return first_enabled_holding(table, x, y);

  const std::int32_t count = table.count().get();
  std::uint32_t disabled = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    const AreaEntry entry = table.entry(k);
    if (!contains(entry.area(), x, y)) continue;
    const std::optional<std::uint8_t> enabled = enabled_byte(entry);
    if (enabled == kEnabled) return entry.address();
    if (enabled == kDisabled) disabled = entry.address();
  }
  if (mode == 1) return disabled;
  return search_squares(table, x, y);
}

std::int32_t locate_walk_area(std::int8_t mode, std::int32_t x, std::int32_t y,
                              std::uint32_t id_address, std::uint32_t scale_address) {
  if (current_area_table().get() == 0) {
    if (id_address != 0) wr32(id_address, static_cast<std::uint32_t>(kAreaWithoutTable));
    if (scale_address != 0) wr32(scale_address, kFullSize);
    return 1;
  }
  const std::uint32_t found = game_call<GameFn::area_find_at>(x, y, mode);
  if (found == 0) return 0;
  const AreaEntry entry(found);
  if (id_address != 0) wr32(id_address, static_cast<std::uint32_t>(entry.id().get()));
  if (scale_address != 0)
    wr32(scale_address, static_cast<std::uint32_t>(scale_at(entry.area(), x, y)));
  return 1;
}

// A point inside the area moves too when (x - 1, y - 1) is inside: the point
// itself is only one of the offsets of the first square.
std::int32_t area_snap_point(std::uint32_t x_address, std::uint32_t y_address,
                             std::uint32_t entry) {
  const AreaRecord area = AreaEntry(entry).area();
  const std::int32_t x = rds32(x_address);
  const std::int32_t y = rds32(y_address);
  if (is_vertex(area, x, y)) return 1;
  const bool moved = visit_squares([&](std::int32_t a, std::int32_t b) {
    const std::int32_t inside_x = wrapping_add(x, a);
    const std::int32_t inside_y = wrapping_add(y, b);
    if (!contains(area, inside_x, inside_y)) return false;
    wr32(x_address, static_cast<std::uint32_t>(inside_x));
    wr32(y_address, static_cast<std::uint32_t>(inside_y));
    return true;
  });
  if (moved) return 1;
  game_call<GameFn::debug_printf>(kNoInsidePointMessage);
  return 0;
}

std::uint8_t area_snap_point_by_id(std::uint32_t x_address, std::uint32_t y_address,
                                   std::int32_t id) {
  const auto k = static_cast<std::int32_t>(game_call<GameFn::area_find_index>(id));
  if (k < 0) return 0;
  const AreaEntry entry = AreaTable(current_area_table().get()).entry(k);
  return game_call<GameFn::area_snap_point>(x_address, y_address, entry.address()) == 1 ? 1 : 0;
}

// Ties keep the first edge found; the distance that decides is the one to the
// edge point, before the snap moves it into the area.
std::uint32_t area_nearest_point(std::uint32_t x_address, std::uint32_t y_address) {
  const std::uint32_t table_address = current_area_table().get();
  if (table_address == 0) return 0;
  const AreaTable table(table_address);
  const std::int32_t x = rds32(x_address);
  const std::int32_t y = rds32(y_address);
  // The edge point of each edge, and the best point so far.
  GuestFrame points(16);
  const std::uint32_t edge_x = points.address();
  const std::uint32_t edge_y = edge_x + 4;
  const std::uint32_t best_x = edge_x + 8;
  const std::uint32_t best_y = edge_x + 12;
  wr32(best_x, static_cast<std::uint32_t>(x));
  wr32(best_y, static_cast<std::uint32_t>(y));
  std::int32_t best = kFarAway;
  std::uint32_t best_entry = 0;
  const std::int32_t count = table.count().get();
  for (std::int32_t k = 0; k < count; ++k) {
    const AreaEntry entry = table.entry(k);
    if (enabled_byte(entry) != kEnabled) continue;
    const AreaRecord area = entry.area();
    const std::int32_t vertices = area.vertex_count().get();
    for (std::int32_t j = 0; j < vertices; ++j) {
      const AreaVertex a = area.vertex(j);
      const AreaVertex b = area.vertex((j + 1) % vertices);
      const auto distance = static_cast<std::int32_t>(game_call<GameFn::segment_nearest_point>(
          std::int32_t{a.x().get()}, std::int32_t{a.y().get()}, std::int32_t{b.x().get()},
          std::int32_t{b.y().get()}, x, y, edge_x, edge_y));
      if (distance >= best) continue;
      best = distance;
      wr32(best_x, rd32(edge_x));
      wr32(best_y, rd32(edge_y));
      best_entry = entry.address();
      game_call<GameFn::area_snap_point>(best_x, best_y, entry.address());
    }
  }
  wr32(x_address, rd32(best_x));
  wr32(y_address, rd32(best_y));
  return best_entry;
}
