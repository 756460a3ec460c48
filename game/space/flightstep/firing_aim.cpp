/*
 * Turns the positions of a ship and its target into a yaw and pitch in the ship's own frame, tests
 * them against a firing cone, and folds them into one aim number. The flight step calls these in
 * order: angles, cone test, then aim value, which goes to the projectile and, for the player's
 * ship, to the panel display. The display also stores the volley spread, so it changes game state
 * even while its view is hidden.
 */
#include "game/space/flightstep/firing_aim.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/debug/monitor_support.h"
#include "game/render3d/maths_data.h"
#include "game/space/scene/panel_records.h"
#include "game/space/screen7/mode7_screen_access.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kAimReadoutFormat = 0x4F8F24;
constexpr std::uint32_t kAimTraceFormat = 0x4F8F29;

// The half-width of the cone around dead ahead (0 and a full turn) and
// dead astern (a half turn).
constexpr std::int32_t kConeHalfWidth = 0x1FF;
constexpr std::int32_t kLargestAim = 2048;

// The aim lights and the readout are elements of the panel of view 1.
constexpr std::uint32_t kAimPanelView = 1;
constexpr std::uint32_t kFirstAimLight = 33;
constexpr std::int32_t kAimLights = 10;
constexpr std::uint32_t kAimReadout = 30;
// Divides an aim value into light steps, and multiplies the chosen light's index back into the
// volley spread.
constexpr std::int32_t kAimPerLight = 230;
constexpr std::int32_t kReadoutPerLight = 5;
constexpr std::uint32_t kClearedReadout = 0;

bool near_angle(std::int32_t angle, std::int32_t centre) {
  return angle >= centre - kConeHalfWidth && angle <= centre + kConeHalfWidth;
}

// An angle of one turn within the half-width of dead ahead, on either side
// of the wrap.
bool near_ahead(std::int32_t angle) {
  // With 14-bit angles this accepts 0 to 511 and 15873 to 16383; the range test turns away
  // negative angles that the first comparison alone would let through.
  return angle >= 0 && angle < kFullTurn && (near_angle(angle, 0) || near_angle(angle, kFullTurn));
}

PanelToggleItem aim_light(std::int32_t index) {
  return PanelToggleItem(mode7_item(kAimPanelView, kFirstAimLight + static_cast<std::uint32_t>(index)));
}

bool aim_panel_shown() {
  return SpaceFrameState::current_view.get() == static_cast<std::int32_t>(kAimPanelView);
}

// The first lit aim light goes out.
void put_out_lit_light() {
  // Stopping at the first lit light is enough because show_aim puts one out before it lights
  // another.
  for (std::int32_t i = 0; i < kAimLights; ++i) {
    const PanelToggleItem light = aim_light(i);
    if (light.on().get() != 0) {
      light.on().set(0);
      if (aim_panel_shown()) game_call<GameFn::panel_draw_toggle_element>(light.address());
      return;
    }
    rt_poll_if_requested();
  }
}

void draw_readout(std::int32_t light) {
  const PanelTextItem readout(mode7_item(kAimPanelView, kAimReadout));
  const PanelItemRect box = readout.rect();
  // The old text is wiped first, so a shorter number leaves no digits of a longer one behind.
  game_call<GameFn::fill_screen_rect>(box.left().get(), box.top().get(), box.right().get(),
                                      box.bottom().get(), kClearedReadout);
  const auto shown = static_cast<std::uint32_t>(light * kReadoutPerLight);
  format_into(readout.text().get(), PanelTextItem::kMode7TextBytes, kAimReadoutFormat, {shown});
  game_call<GameFn::debug_printf>(kAimTraceFormat, shown);
  game_call<GameFn::panel_draw_text_element>(readout.address());
}

}  // namespace

AimAngles aim_angles(const ShipRecord& ship, const ShipRecord& target) {
  GuestFrame frame(Vec3f::kBytes * 3 + Matrix3::kBytes);
  const Vec3f offset(frame.address());
  const Vec3f seen(frame.address() + Vec3f::kBytes);
  const Vec3f level(frame.address() + 2 * Vec3f::kBytes);
  const Matrix3 orientation(frame.address() + 3 * Vec3f::kBytes);
  // The world offset brought into the ship's frame as (x, -z, y).
  const Vec3fValue from = ship.position().get();
  const Vec3fValue to = target.position().get();
  // The second component is negated world z, so up is negative here; the pitch below negates it
  // again.
  offset.set({x87_float_difference(to[0], from[0]), x87_float_difference(from[2], to[2]),
              x87_float_difference(to[1], from[1])});
  const AngleTriple angles = ship.angles();
  game_call<GameFn::inverse_matrix_from_angles>(angles.angle(0).get(), angles.angle(1).get(),
                                                angles.angle(2).get(), orientation.address());
  game_call<GameFn::transform_vector>(seen.address(), offset.address(), orientation.address());
  const Vec3fValue bearing = seen.get();
  const auto yaw = static_cast<std::int32_t>(game_call<GameFn::angle_atan2>(bearing[0], bearing[2]));
  // Dropping the vertical part leaves the horizontal distance, against which the height gives the
  // pitch.
  level.set({bearing[0], 0.0f, bearing[2]});
  const float across = float_from_result(game_call<GameFn::vec3_length>(level.address()));
  const auto pitch = static_cast<std::int32_t>(game_call<GameFn::angle_atan2>(-bearing[1], across));
  return {yaw, pitch};
}

bool in_firing_cone(const AimAngles& aim) {
  return (near_ahead(aim.yaw) || near_angle(aim.yaw, kHalfTurn)) && near_ahead(aim.pitch);
}

std::int32_t aim_value(const AimAngles& aim) {
  // Yaw 16000 and pitch 16200 average 16100, past the half turn, and fold to 284; yaw 8192 with
  // pitch 0 gives 4096, capped to 2048.
  std::int32_t value = wrapping_add(aim.yaw, aim.pitch) >> 1;
  if (value > kHalfTurn) value = kFullTurn - value;
  return std::min(value, kLargestAim);
}

void show_aim(std::int32_t value) {
  // A value of 500 gives 2, raised to light 3, spread 690 and readout 15; the largest aim, 2048,
  // gives 8 and so light 9, the last.
  std::int32_t light = value / kAimPerLight;
  if (light != 0) ++light;
  light = std::max(std::min(light, kAimLights - 1), 0);
  kVolleySpread.set(light * kAimPerLight);
  // This must precede lighting the new one, or the search could put out the light just set.
  put_out_lit_light();
  const PanelToggleItem lit = aim_light(light);
  lit.on().set(1);
  if (!aim_panel_shown()) return;
  game_call<GameFn::panel_draw_toggle_element>(lit.address());
  draw_readout(light);
}
