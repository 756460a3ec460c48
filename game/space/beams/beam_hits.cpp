#include "game/space/beams/beam_hits.h"

#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/records/game_clock.h"
#include "game/records/vector_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/weapons/weapon_attacks.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// A beam deals damage from this frame of its animation on; the hit flash
// shows on exactly this frame.
constexpr std::int32_t kFirstDamageFrame = 4;
// A ship of the answering kind lands three fixed hits in every step of every
// beam.
constexpr std::int32_t kHeavyHitSides[] = {0, 3, 5};
constexpr std::int32_t kHeavyHitAmount = 750;
// On a ship not in this scene slot the two rear sides count as others.
constexpr std::int32_t kFullSidesSlot = 2;

// The falloff: nothing beyond this distance, one step of loudness per
// this many units nearer.
constexpr std::int32_t kFalloffReach = 11250;
constexpr std::int32_t kFalloffStep = 714;
constexpr std::int32_t kFalloffDivisor = 250;

// Constants of the game's data.
constexpr std::uint32_t kDamageTimeFactor = 0x4FBD4E;  // f64
constexpr std::uint32_t kRollReach = 0x4FBF4C;        // f64
constexpr std::uint32_t kRollSpeed = 0x4FBF54;        // f64
constexpr std::uint32_t kRollScale = 0x4FBF5C;        // f64
constexpr std::uint32_t kFalloffAddend = 0x4FBF64;    // f64

// The far end of a beam: the first point of its model, relative to the
// beam's start, in view axes.
Vec3f beam_end(const BeamMount& mount) {
  const Object3D beam(mount.beam_object().get());
  const ModelListEntry level(beam.lod_table().get());
  const Model model(level.model().get());
  const ModelPart part(model.parts().get());
  return Vec3f(part.points().get());
}

// The end vertex from the start S towards a point P (world axes), in view
// axes relative to S.
void aim_end(const Vec3f& end, const Vec3fValue& start, const Vec3fValue& point) {
  end.x().set(x87_float_difference(point[0], start[0]));
  end.y().set(x87_float_difference(start[2], point[2]));
  end.z().set(x87_float_difference(point[1], start[1]));
}

// Where the beam starts: the mount turned with the ship, from its centre,
// in world axes (the offset's y and z change places).
Vec3fValue beam_start(const ShipRecord& ship, const BeamMount& mount) {
  GuestFrame frame(Vec3f::kBytes);
  const Vec3f offset(frame.address());
  game_call<GameFn::beam_mount_offset>(ship.address(), offset.address(), mount.address());
  const Vec3fValue centre = ship.position().get();
  return {x87_float_sum(centre[0], offset.x().get()), x87_float_sum(centre[1], offset.z().get()),
          x87_float_difference(centre[2], offset.y().get())};
}

void place_beam(const BeamMount& mount, const Vec3fValue& start, const ShipRecord& target) {
  GuestFrame frame(Vec3f::kBytes);
  const Vec3f at(frame.address());
  at.set(start);
  game_call<GameFn::vec3_to_view_axes>(mount.beam_object().get(), at.address());
  const Vec3f end = beam_end(mount);
  aim_end(end, start, target.position().get());
  if (mount.misses().get() == 0) return;
  const Vec3f beside = mount.miss_point();
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    end.component(axis).set(
        x87_float_sum(end.component(axis).get(), beside.component(axis).get()));
}

// The frame of the beam's animation after this step's drawing; an
// animation run past its end starts again at frame 0.
std::int32_t animate(const BeamMount& mount) {
  const std::uint32_t instance_address = mount.sprite_instance().get();
  if (instance_address != 0) {
    const SpriteInstance instance(instance_address);
    if (instance.frame().get() >= SpaceSpriteFile(instance.file().get()).frame_count().get())
      instance.frame().set(0);
  }
  return static_cast<std::int32_t>(game_call<GameFn::sprite_instance_draw>(instance_address));
}

// The damage of the ticks since the last step, at most what the mount's
// power system holds.
std::int32_t step_damage(const BeamMount& mount) {
  const auto since = static_cast<std::int32_t>(
      game_clock() - static_cast<std::uint32_t>(mount.last_hit_time().get()));
  const float ticks = static_cast<float>(since * rdf64(kDamageTimeFactor));
  const ShipSystem power(mount.system().get());
  float damage = static_cast<float>(power.rate().get() * static_cast<long double>(ticks));
  if (power.value().get() < damage) damage = static_cast<float>(power.value().get());
  return x87_truncate<std::int32_t>(damage);
}

std::int32_t hit_side(const ShipRecord& attacker, const ShipRecord& target) {
  const auto side = static_cast<std::int32_t>(game_call<GameFn::ship_reference_points>(
      attacker.address(), target.position().address()));
  if (target.scene_index().get() == kFullSidesSlot) return side;
  if (side == 6) return 5;
  if (side == 7) return 1;
  return side;
}

void deal_damage(const ShipRecord& attacker, const ShipRecord& target, const BeamMount& mount,
                 const Vec3fValue& start, std::int32_t frame, std::int32_t range) {
  const std::int32_t amount = static_cast<std::int32_t>(
      game_call<GameFn::space_volume_by_distance>(range, step_damage(mount)));
  const std::int32_t side = hit_side(attacker, target);
  if (frame == kFirstDamageFrame)
    game_call<GameFn::ship_show_hit_effect>(target.address(), attacker.position().address(),
                                            side);
  // The beam ends at the hit effect; a ship without one keeps the end.
  if (const std::uint32_t effect = target.hit_effect().get(); effect != 0)
    aim_end(beam_end(mount), start, SpacePictureObject(effect).position().get());
  game_call<GameFn::ship_take_hit>(target.systems().get(), side, amount);
}

bool damage_roll(const ShipRecord& target, std::int32_t range) {
  const std::int32_t speed = x87_truncate<std::int32_t>(target.readout_value().get());
  return (game_call<GameFn::beam_hit_roll>(range, speed) & 0xFF) != 0;
}

void step_mount(const ShipRecord& attacker, const ShipRecord& target, const BeamMount& mount,
                std::int32_t range) {
  const Vec3fValue start = beam_start(attacker, mount);
  place_beam(mount, start, target);
  const std::int32_t frame = animate(mount);
  if (frame >= kFirstDamageFrame && mount.misses().get() == 0 && damage_roll(target, range))
    deal_damage(attacker, target, mount, start, frame, range);
  if (attacker.kind().get() == kAnsweringShipKind)
    for (const std::int32_t side : kHeavyHitSides)
      game_call<GameFn::ship_take_hit>(target.systems().get(), side, kHeavyHitAmount);
  if (kCurrentSpaceScreen.get() == kMode7SpaceScreen)
    game_call<GameFn::draw_object_3d>(mount.beam_object().get());
}

}  // namespace

void ship_beam_hit_step(std::uint32_t ship_address) {
  const ShipRecord ship(ship_address);
  const ShipRecord target(ship.target().get());
  const std::int32_t range = x87_truncate<std::int32_t>(weapon_distance(ship.position(), target.position()));
  const auto mounts = static_cast<std::uint32_t>(ship.beam_mount_count().get());
  for (std::uint32_t i = 0; i < mounts; ++i) {
    const BeamMount mount = ship.beam_mount(i);
    if (mount.firing().get() != 0) step_mount(ship, target, mount, range);
    mount.last_hit_time().set(static_cast<std::int32_t>(game_clock()));
  }
}

void beam_mount_offset(std::uint32_t ship_address, std::uint32_t out, std::uint32_t mount) {
  const ShipRecord ship(ship_address);
  GuestFrame frame(Matrix3::kBytes);
  const AngleTriple angles = ship.angles();
  game_call<GameFn::matrix_from_angles>(angles.angle(0).get(), angles.angle(1).get(),
                                        angles.angle(2).get(), frame.address());
  game_call<GameFn::transform_vector>(out, BeamMount(mount).offset().address(), frame.address());
}

std::uint8_t beam_hit_roll(std::int32_t distance_units, std::int32_t speed) {
  const long double reach = rdf64(kRollReach);
  const long double fastest = rdf64(kRollSpeed);
  float chance = static_cast<float>((reach - distance_units) / reach);
  chance = static_cast<float>(static_cast<long double>(chance) * ((fastest - speed) / fastest));
  chance = static_cast<float>(static_cast<long double>(chance) * rdf64(kRollScale));
  const std::int32_t percent = x87_truncate<std::int32_t>(chance);
  return random_draw(100) < percent ? 1 : 0;
}

std::int32_t space_volume_by_distance(std::int32_t distance_units, std::int32_t scale) {
  if (distance_units > kFalloffReach) return 0;
  // The guest subtracts in 32 bits; a distance far below 0 wraps.
  const auto nearness = static_cast<std::int32_t>(static_cast<std::uint32_t>(kFalloffReach) -
                                                  static_cast<std::uint32_t>(distance_units));
  const std::int32_t steps = nearness / kFalloffStep;
  const auto loudness =
      static_cast<std::uint32_t>(x87_truncate<std::int32_t>(steps + rdf64(kFalloffAddend)));
  const auto product = static_cast<std::int32_t>(loudness * loudness * static_cast<std::uint32_t>(scale));
  return product / kFalloffDivisor;
}
