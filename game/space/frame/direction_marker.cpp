#include "game/space/frame/direction_marker.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/render3d/vector_records.h"
#include "game/space/scene/display_view.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// How far inside the view's edges the marker's offsets reach.
constexpr std::int32_t kEdgeInset = 6;

struct MarkerDirection {
  std::int32_t bearing;
  std::int32_t elevation;
};

std::int32_t marker_angle(std::uint32_t angle) {
  auto value = static_cast<std::int32_t>(angle);
  if (value > kHalfTurn) value -= kFullTurn;
  return value;
}

// The selected ship's direction in the player's ship's axes: its bearing to
// the right and its elevation, each within half a turn of straight ahead.
MarkerDirection direction_of(const ShipRecord& player, const ShipRecord& selected) {
  const GuestFrame frame(Vec3f::kBytes * 3 + Matrix3::kBytes);
  const Vec3f offset(frame.address());
  const Vec3f seen(frame.address() + Vec3f::kBytes);
  const Vec3f level(frame.address() + 2 * Vec3f::kBytes);
  const Matrix3 orientation(frame.address() + 3 * Vec3f::kBytes);
  // The world offset in view axes: (x, -z, y).
  const Vec3fValue from = player.position().get();
  const Vec3fValue to = selected.position().get();
  offset.set({x87_float_difference(to[0], from[0]), x87_float_difference(from[2], to[2]),
              x87_float_difference(to[1], from[1])});
  const AngleTriple angles = player.angles();
  game_call<GameFn::inverse_matrix_from_angles>(angles.angle(0).get(), angles.angle(1).get(),
                                                angles.angle(2).get(), orientation.address());
  game_call<GameFn::transform_vector>(seen.address(), offset.address(), orientation.address());
  const Vec3fValue r = seen.get();
  const std::int32_t bearing = marker_angle(game_call<GameFn::angle_atan2>(r[0], r[2]));
  level.set({r[0], 0.0f, r[2]});
  const float across = float_from_result(game_call<GameFn::vec3_length>(level.address()));
  const std::int32_t elevation = marker_angle(game_call<GameFn::angle_atan2>(-r[1], across));
  return {bearing, wrapping_neg(elevation)};
}

// `along` scaled by half the view's other size over the larger angle.
std::int32_t edge_offset(std::int32_t along, std::int32_t half, std::int32_t across) {
  return wrapping_mul(along, half) / wrapping_abs(across);
}

}  // namespace

void ship_draw_direction_marker() {
  const ShipList ships(kShipListPointer.get());
  const ShipRecord selected(ships.selected().get());
  if (selected.address() == 0 || kSelectedShipMarker.get() == 0) return;
  const MarkerDirection direction = direction_of(ShipRecord(ships.player().get()), selected);
  const SpaceViewLayout& view = kSpaceViewLayout;
  const std::int32_t hw = (view.width().get() >> 1) - kEdgeInset;
  const std::int32_t hh = (view.height().get() >> 1) - kEdgeInset;
  if (direction.elevation == 0 || direction.bearing == 0) return;
  std::uint32_t picture = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  if (direction.bearing > kMarkerSideBearing || direction.bearing < -kMarkerSideBearing) {
    picture = direction.bearing > 0 ? kMarkerRightEdge : kMarkerLeftEdge;
    x = direction.bearing > 0 ? hw : -hw;
    y = edge_offset(direction.elevation, hw, direction.bearing);
  } else {
    picture = direction.elevation > 0 ? kMarkerLowerEdge : kMarkerUpperEdge;
    y = direction.elevation > 0 ? hh : -hh;
    x = edge_offset(direction.bearing, hh, direction.elevation);
  }
  x = std::max(std::min(x, hw), -hw);
  y = std::max(std::min(y, hh), -hh);
  x += wrapping_add(view.left().get(), view.right().get()) >> 1;
  y += wrapping_add(view.top().get(), view.bottom().get()) >> 1;
  game_call<GameFn::draw_picture_clipped>(x, y, mode7_picture(picture));
}
