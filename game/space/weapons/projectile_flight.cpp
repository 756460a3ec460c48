#include "game/space/weapons/projectile_flight.h"

#include <bit>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/render3d/maths_data.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/weapons/shot_table.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// A ship with this scene index is heard when its shots end and re-target.
constexpr std::int32_t kHeardSceneIndex = 2;
constexpr std::uint8_t kNotGuidedToward = 0x80;  // flag byte 0

// Sound effects.
constexpr std::int32_t kPlayerHitEffect = 33;
constexpr std::int32_t kShotEndEffect = 31;
constexpr std::int32_t kPlayerSteerEffect = 37;
constexpr std::int32_t kRetargetEffect = 38;

// The hit test's side codes of a target whose scene index is not 2.
constexpr std::int32_t kFirstLauncherSide = 6;
constexpr std::int32_t kSecondLauncherSide = 7;
constexpr std::int32_t kFirstLauncherSideElsewhere = 5;
constexpr std::int32_t kSecondLauncherSideElsewhere = 1;
constexpr std::int32_t kProjectileHitWord = 1;

// Guidance.
constexpr std::int32_t kCruiseSpeed = 900;
constexpr std::int32_t kCruiseAcceleration = 15;
constexpr std::int32_t kTopSpeed = 1750;
constexpr std::int32_t kSteeringAcceleration = 30;
constexpr std::int32_t kThreeQuarterTurn = 12288;
constexpr std::int32_t kPointBlank = 800;
// The guidance cone: heading and pitch differences up to the first bound to
// one side, from the second on to the other (the cone is not symmetric).
constexpr std::int32_t kConeLow = 1380;
constexpr std::int32_t kConeHigh = 15180;
constexpr std::int32_t kSmallTurn = 368;
constexpr std::int32_t kMediumTurn = 690;
constexpr std::int32_t kLargeTurn = 1058;
// f32 of the game's data: re-targeting happens beyond this many target
// sizes.
constexpr std::uint32_t kRetargetFactor = 0x4FBCE4;

bool inside_cone(std::int32_t d) {
  return d <= kConeLow || d >= kConeHigh;
}
bool strictly_inside_cone(std::int32_t d) {
  return d < kConeLow || d > kConeHigh;
}

float as_float(std::uint32_t bits) { return std::bit_cast<float>(bits); }

struct Bearing {
  std::int32_t heading, pitch;
};

// The differences between the shot's heading and pitch and the direction
// from the shot to `point`, each masked to 14 bits.
Bearing bearing_to(const SpaceShot& shot, const Vec3f& point) {
  GuestFrame frame(2 * 4);
  const Vec3fValue to = point.get();
  const Vec3fValue from = shot.position().get();
  game_call<GameFn::angles_toward_point>(frame.address(), to[0], to[1], to[2], from[0], from[1],
                                         from[2]);
  const auto heading = static_cast<std::int32_t>(rd32(frame.address()));
  const auto pitch = static_cast<std::int32_t>(rd32(frame.address() + 4));
  return {masked_angle(heading - static_cast<std::int32_t>(shot.angles().angle(0).get())),
          masked_angle(pitch - static_cast<std::int32_t>(shot.angles().angle(1).get()))};
}

void sound_for_scene_index(const ShipRecord& ship, std::int32_t effect) {
  if (ship.scene_index().get() == kHeardSceneIndex)
    game_call<GameFn::sound_play_effect>(effect, 0);
}

// Moves the shot by its speed times the frame time; the displacement.
Vec3fValue move_shot(const SpaceShot& shot) {
  const float length = x87_float_product(shot.speed().get(), SpaceFrameState::frame_time.get());
  GuestFrame frame(Vec3f::kBytes);
  const Vec3f step(frame.address());
  game_call<GameFn::angles_to_direction>(step.address(), length,
                                         static_cast<std::int32_t>(shot.angles().angle(0).get()),
                                         static_cast<std::int32_t>(shot.angles().angle(1).get()));
  const Vec3fValue displacement = step.get();
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    const GuestField<float> coordinate = shot.position().component(axis);
    coordinate.set(x87_float_sum(coordinate.get(), displacement[axis]));
  }
  game_call<GameFn::vec3_to_view_axes>(shot.object().get(), shot.position().address());
  return displacement;
}

// Whether the shot, nearer than its speed, meets the target in this frame:
// the length of its displacement relative to the target beyond the distance
// less the target's size. A NaN on either side is no hit.
bool meets_target(const Vec3fValue& displacement, std::int32_t dist, const ShipRecord& target) {
  GuestFrame frame(Vec3f::kBytes);
  const Vec3f relative(frame.address());
  const Vec3fValue motion = target.motion().get();
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    relative.component(axis).set(x87_float_difference(displacement[axis], motion[axis]));
  const float limit = x87_float_difference(dist, target.size().get());
  const float length = as_float(game_call<GameFn::vec3_length>(relative.address()));
  return x87_compare(length, limit) == X87Order::greater;
}

void hit_target(const SpaceShot& shot, const ShipRecord& target) {
  const ShipRecord shooter(shot.shooter().get());
  if (target.flash_running().get() == 0)
    game_call<GameFn::ship_spawn_effect_sprite>(target.address());
  if (shooter.kind().get() == kPlayerShipKind)
    game_call<GameFn::sound_play_effect>(kPlayerHitEffect, 0);
  auto side = static_cast<std::int32_t>(game_call<GameFn::ship_reference_points>(
      shooter.address(), target.position().address()));
  if (target.scene_index().get() != kHeardSceneIndex) {
    if (side == kFirstLauncherSide) side = kFirstLauncherSideElsewhere;
    else if (side == kSecondLauncherSide) side = kSecondLauncherSideElsewhere;
  }
  if (target.hit_effect_running().get() == 0)
    game_call<GameFn::ship_show_hit_effect>(target.address(), shot.position().address(), side);
  game_call<GameFn::ship_take_projectile_hit>(target.systems().get(), side, kProjectileHitWord);
  end_space_shot(shot);
}

void animate_and_draw(const SpaceShot& shot) {
  const std::int32_t frame = shot.frame().get();
  shot.frame().set(frame + 1);
  const SpriteInstance instance(shot.sprite_instance().get());
  instance.frame().set(frame);
  if (shot.frame().get() >= shot.frame_count().get()) shot.frame().set(0);
  game_call<GameFn::sprite_instance_draw>(instance.address());
  if (kCurrentSpaceScreen.get() == kMode7SpaceScreen)
    game_call<GameFn::draw_object_3d>(shot.object().get());
}

// A pitch beyond a quarter turn up or down becomes the same direction
// flown the other way round.
void fold_pitch(const SpaceShot& shot) {
  const AngleTriple angles = shot.angles();
  const auto pitch = static_cast<std::int32_t>(angles.angle(1).get());
  if (pitch <= kQuarterTurn || pitch >= kThreeQuarterTurn) return;
  const std::int32_t folded = pitch < kHalfTurn ? kHalfTurn - pitch : kFullTurn + kHalfTurn - pitch;
  angles.angle(0).set((angles.angle(0).get() + kHalfTurn) & kAngleMask);
  angles.angle(2).set((angles.angle(2).get() + kHalfTurn) & kAngleMask);
  angles.angle(1).set(static_cast<std::uint32_t>(folded) & kAngleMask);
}

std::int32_t turn_step(std::int32_t d) {
  return static_cast<std::int32_t>(game_call<GameFn::shot_turn_step>(d));
}

// The turn toward the target, stored unmasked.
void turn_toward(const SpaceShot& shot, const Bearing& bearing, std::int32_t dist) {
  const bool point_blank = dist < kPointBlank;
  const std::int32_t dh = point_blank ? bearing.heading : turn_step(bearing.heading);
  const std::int32_t dp = point_blank ? bearing.pitch : turn_step(bearing.pitch);
  const AngleTriple angles = shot.angles();
  angles.angle(0).set(angles.angle(0).get() + static_cast<std::uint32_t>(dh));
  angles.angle(1).set(angles.angle(1).get() + static_cast<std::uint32_t>(dp));
}

// A far target outside the cone is given up for the first ship inside it,
// or the shot flies on unguided.
void retarget(const SpaceShot& shot, const Bearing& bearing, std::int32_t dist,
              const ShipRecord& target) {
  const long double reach =
      static_cast<long double>(rdf32(kRetargetFactor)) * target.size().get();
  if (x87_compare(dist, reach) != X87Order::greater || kCategory12On.get() == 0) return;
  if (inside_cone(bearing.heading) && inside_cone(bearing.pitch)) return;
  const std::uint32_t other = game_call<GameFn::shot_find_new_target>(shot.address());
  if (other != 0)
    shot.target().set(other);
  else
    shot.kind().set(kUnguidedShot);
}

void guide(const SpaceShot& shot, const ShipRecord& target, std::int32_t dist) {
  if (shot.speed().get() < kCruiseSpeed)
    shot.speed().set(shot.speed().get() + kCruiseAcceleration);
  if (dist >= shot.homing_distance().get() && !game_clock_passed(shot.homing_time().get())) return;
  fold_pitch(shot);
  const Bearing bearing = bearing_to(shot, target.position());
  if (shot.speed().get() < kTopSpeed) shot.speed().set(shot.speed().get() + kSteeringAcceleration);
  if (ShipRecord(shot.shooter().get()).kind().get() == kPlayerShipKind)
    game_call<GameFn::sound_play_effect>(kPlayerSteerEffect, 0);
  if (bearing.heading == 0 && bearing.pitch == 0) return;
  if ((game_call<GameFn::ship_is_faded_out>(target.address()) & 0xFF) == 0)
    turn_toward(shot, bearing, dist);
  retarget(shot, bearing, dist, target);
}

// One frame of an in-use shot; false when the shot ended in it.
bool fly(const SpaceShot& shot) {
  const ShipRecord target(shot.target().get());
  const Vec3fValue displacement = move_shot(shot);
  const std::int32_t dist = x87_truncate<std::int32_t>(as_float(
      game_call<GameFn::vec3_distance>(shot.position().address(), target.position().address())));
  if (dist < shot.speed().get() && meets_target(displacement, dist, target)) {
    hit_target(shot, target);
    return false;
  }
  if (game_clock_passed(shot.expiry().get()) || target.removed().get() != 0) {
    end_space_shot(shot);
    sound_for_scene_index(ShipRecord(shot.shooter().get()), kShotEndEffect);
    return false;
  }
  animate_and_draw(shot);
  if (shot.kind().get() != kUnguidedShot &&
      (target.flag_byte(0).get() & kNotGuidedToward) == 0)
    guide(shot, target, dist);
  return true;
}

}  // namespace

void space_shots_update() {
  std::uint32_t seen = 0;
  for (std::uint32_t index = 0; index < SpaceShot::kTableEntries; ++index) {
    const SpaceShot shot = space_shot(index);
    if (shot.in_use().get() == 0) continue;
    ++seen;
    if (!game_clock_reached(shot.launch_time().get())) continue;
    if (!fly(shot)) continue;
    if (seen >= static_cast<std::uint32_t>(kSpaceShotsInFlight.get())) return;
  }
}

std::int32_t shot_turn_step(std::int32_t d) {
  const bool negative = d > kHalfTurn;
  const std::int32_t away = negative ? kFullTurn - d : d;
  const std::int32_t size = away < kSmallTurn ? away : away <= kQuarterTurn ? kMediumTurn : kLargeTurn;
  return negative ? -size : size;
}

std::uint32_t shot_find_new_target(std::uint32_t shot_address) {
  const SpaceShot shot(shot_address);
  const ShipList list(kShipListPointer.get());
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i) {
    const ShipRecord ship(list.ship(i).get());
    if (ship.kind().get() == kPlayerShipKind) continue;
    const Bearing bearing = bearing_to(shot, ship.position());
    if (!strictly_inside_cone(bearing.heading) || !strictly_inside_cone(bearing.pitch)) continue;
    sound_for_scene_index(ShipRecord(shot.shooter().get()), kRetargetEffect);
    return ship.address();
  }
  return 0;
}
