/*
 * Holds a wire grid as two arrays with matching indices, one of map points and one of their screen
 * points. A family of n lines takes 2n entries, the n first ends and then the n second ends.
 * Points are set, projected in one call, drawn family by family and released, all through the same
 * index layout.
 */
#include "game/planets/wire_grid.h"

#include <algorithm>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/crt/array_routines.h"
#include "game/interface/points.h"
#include "game/planets/map_view.h"
#include "game/shell/fatal_end.h"
#include "game/shell/memory.h"

namespace {

constexpr std::uint32_t kWireGridExitNoMemory = 6;

bool is_grid_entry(std::int32_t index, std::int32_t entries) {
  return index >= 0 && index < entries;
}

std::int32_t screen_word(std::uint32_t value) { return static_cast<std::int16_t>(value); }

}  // namespace

std::array<GridFamily, 6> grid_families(std::int16_t nx, std::int16_t ny, std::int16_t nz) {
  // For 2 x 3 x 4 cells the families have 4, 3, 4, 5, 5 and 3 lines and start at 0, 8, 14, 22, 32
  // and 42.
  const std::int32_t lines[6] = {ny + 1, nx + 1, ny + 1, nz + 1, nz + 1, nx + 1};
  std::array<GridFamily, 6> families{};
  std::int16_t start = 0;
  for (std::size_t f = 0; f < families.size(); ++f) {
    families[f] = {start, lines[f]};
    start = static_cast<std::int16_t>(start + 2 * lines[f]);
  }
  return families;
}

std::int16_t grid_entry_count(std::int16_t nx, std::int16_t ny, std::int16_t nz) {
  // The six families hold 2(nx + ny + nz) + 6 lines with two ends each; 2 x 3 x 4 cells need 48
  // entries. This must change together with grid_families.
  return static_cast<std::int16_t>(4 * (nx + ny + nz) + 12);
}

WireGridBuffers::WireGridBuffers(GameFn owner, std::int16_t count, std::int32_t minimum,
                                 Allocation points, Allocation screen)
    : count_(count), capacity_(count > 0 ? std::max<std::int32_t>(count, minimum) : count) {
  const auto capacity = static_cast<std::uint32_t>(capacity_);
  points_ = game_call<GameFn::mem_alloc_3>(capacity * MapPoint3::kBytes, kNoSourceFile,
                                           points.source_line);
  if (points_ == 0) call_fatal_error(owner, kWireGridExitNoMemory, points.failure_message);
  screen_ = game_call<GameFn::mem_alloc_3>(capacity * Point2D::kBytes, kNoSourceFile,
                                           screen.source_line);
  if (screen_ == 0) call_fatal_error(owner, kWireGridExitNoMemory, screen.failure_message);
  game_call<GameFn::cxx_array_construct>(screen_, capacity, kPointArrayType);
}

void WireGridBuffers::set_point(std::int32_t index, const MapCoordinates& point) const {
  // A point outside the capacity is dropped without a report.
  if (!is_grid_entry(index, capacity_)) return;
  const MapPoint3 entry(points_ + static_cast<std::uint32_t>(index) * MapPoint3::kBytes);
  for (std::uint32_t axis = 0; axis < 3; ++axis) entry.slot(axis).set(point[axis]);
}

void WireGridBuffers::project_and_clip(std::uint32_t clip) const {
  // Points set after this call do not reach the screen array. The clip rectangle must be in place
  // before draw_family.
  game_call<GameFn::map3d_project_points>(count_, points_, screen_);
  game_call<GameFn::set_clip_rect>(clip);
}

void WireGridBuffers::draw_family(const GridFamily& family, std::uint32_t colour) const {
  for (std::int32_t m = 0; m < family.lines; ++m) {
    // A family starting at 8 with 3 lines joins 8 to 11, 9 to 12 and 10 to 13.
    draw_screen_line(screen_, count_, family.start + m, family.start + family.lines + m, colour);
  }
}

void WireGridBuffers::release() const {
  // The members keep the old addresses, so the object must not be used after this.
  game_call<GameFn::mem_release>(screen_);
  game_call<GameFn::mem_release>(points_);
}

void draw_screen_line(std::uint32_t screen, std::int32_t entries, std::int32_t from,
                      std::int32_t to, std::uint32_t colour) {
  // If either end lies outside the array, the whole line is left out.
  if (!is_grid_entry(from, entries) || !is_grid_entry(to, entries)) return;
  const std::uint32_t a = screen + static_cast<std::uint32_t>(from) * Point2D::kBytes;
  const std::uint32_t b = screen + static_cast<std::uint32_t>(to) * Point2D::kBytes;
  game_call<GameFn::draw_line_in_clip>(screen_word(game_call<GameFn::point_get_x>(a)),
                                       screen_word(game_call<GameFn::point_get_y>(a)),
                                       screen_word(game_call<GameFn::point_get_x>(b)),
                                       screen_word(game_call<GameFn::point_get_y>(b)), colour);
}
