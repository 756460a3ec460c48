#include "game/space/frame/direction_marker.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/space/flightstep/firing_aim.h"
#include "game/space/scene/display_view.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// How far inside the view's edges the marker's offsets reach.
constexpr std::int32_t kEdgeInset = 6;

struct MarkerDirection {
  std::int32_t bearing;
  std::int32_t elevation;
};

std::int32_t marker_angle(std::int32_t angle) { return angle > kHalfTurn ? angle - kFullTurn : angle; }

// The selected ship's direction in the player's ship's axes: its bearing to
// the right and its elevation, each within half a turn of straight ahead.
MarkerDirection direction_of(const ShipRecord& player, const ShipRecord& selected) {
  const AimAngles seen = aim_angles(player, selected);
  return {marker_angle(seen.yaw), wrapping_neg(marker_angle(seen.pitch))};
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
