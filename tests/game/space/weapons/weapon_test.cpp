/*
 * Builds the state that weapon tests start from and stands in for the routines around them. The
 * shot table comes from the game's own allocation routine, while ships and shots are written
 * straight into guest records. Placed shots borrow their graphics from the shooter, so an armed
 * ship has to be made before a shot that names it. The in-flight count is kept by hand here and
 * has to agree with the in-use bytes.
 */
#include "tests/game/space/weapons/weapon_test.h"

#include "game/binding/game_function.h"
#include "game/space/weapons/shot_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

void WeaponTest::SetUp() {
  SpaceTest::SetUp();
  game_call<GameFn::space_shots_alloc>();
  // Forgets the table's own allocation, so a test that looks at the record finds only what it
  // caused itself.
  g_shell_fakes.allocs.clear();
}

ShipRecord WeaponTest::armed_ship(const ShipPlan& plan, std::int32_t frames) {
  // Works on a copy, so the caller's plan keeps its flags.
  ShipPlan armed = plan;
  armed.flags |= kShipHasSpriteSet;
  const ShipRecord ship = add_ship(armed);
  const SpaceSpriteFile file(allocate(SpaceSpriteFile::kBytes));
  file.frame_count().set(frames);
  const SpriteInstance instance(allocate(SpriteInstance::kBytes));
  instance.file().set(file.address());
  // The ship and its sprite instance name the same file, so the frame count is the same by either
  // path.
  ship.sprite_file().set(file.address());
  ship.sprite_instance().set(instance.address());
  ship.projectile_object().set(allocate(124));
  return ship;
}

SpaceShot WeaponTest::place_shot(std::uint32_t index, const ShotPlan& plan) {
  const SpaceShot shot = space_shot(index);
  shot.in_use().set(1);
  shot.kind().set(plan.kind);
  shot.shooter().set(plan.shooter.address());
  shot.target().set(plan.target.address());
  shot.speed().set(plan.speed);
  shot.position().set(plan.position);
  for (std::uint32_t i = 0; i < 3; ++i) shot.angles().angle(i).set(plan.angles[i]);
  shot.launch_time().set(plan.launch_time);
  shot.homing_time().set(plan.homing_time);
  shot.homing_distance().set(plan.homing_distance);
  shot.expiry().set(plan.expiry);
  shot.frame_count().set(plan.frame_count);
  // A shot without a shooter has address 0 and no record to read graphics from; its sprite
  // instance and object keep what the entry already held.
  if (plan.shooter.address() != 0) {
    shot.sprite_instance().set(plan.shooter.sprite_instance().get());
    shot.object().set(plan.shooter.projectile_object().get());
  }
  // Goes up on every call, so the entry must be free: placing twice at one index would count two
  // shots for a single in-use byte.
  kSpaceShotsInFlight.set(kSpaceShotsInFlight.get() + 1);
  return shot;
}

std::vector<std::uint8_t> WeaponTest::in_use_bytes() {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t index = 0; index < SpaceShot::kTableEntries; ++index)
    bytes.push_back(space_shot(index).in_use().get());
  return bytes;
}

void WeaponTest::fresh_table() {
  game_call<GameFn::space_shots_alloc>();
  // Shots placed by an earlier case raised this count, and leaving it would make the next case
  // start with shots the new table lacks.
  kSpaceShotsInFlight.set(0);
  clear_neighbour_calls();
}

std::vector<std::uint32_t> WeaponTest::effects_played() const {
  std::vector<std::uint32_t> ids;
  for (const NeighbourCall& call : calls_of(GameFn::sound_play_effect))
    ids.push_back(call.arguments[0]);
  return ids;
}

void WeaponTest::poke_shot_flight_data() {
    wrf32(0x4FBC73, 100.0F);
    for (const std::uint32_t addend : {0x4FBCA0u, 0x4FBCAEu, 0x4FBCB9u, 0x4FBCC8u})
      wrf32(addend, 600.0F);
    for (const std::uint32_t threshold : {0x4FBCA4u, 0x4FBCBDu}) wrf32(threshold, 100.0F);
    // The one double among these constants: it fills eight bytes, so a 32-bit write would change
    // only half of it.
    wrf64(0x4FBCCC, 0.5);
    wrf32(0x4FBCE4, 2.0F);
}

void WeaponTest::fake_projectile_hits_on_shields() {
  fake_neighbour(GameFn::ship_take_projectile_hit, [](const RecordedCall& call) {
    const ShipSystemSet set(call.arguments[0]);
    std::uint32_t seen = 0;
    for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(set.count().get()); ++id) {
      const ShipSystem system = set.system(id);
      // The counter moves only on a shield, because the category test comes first. With categories
      // 7, 3, 7 and side 1, id 0 raises it to 1, id 1 is passed over and id 2 is hit.
      if (system.category().get() != kShieldCategory || seen++ != call.arguments[1]) continue;
      // Below 20 nothing is taken, but the search still ends, so a hit does not move on to another
      // system.
      if (system.value().get() >= 20) system.value().set(system.value().get() - kShieldLoss);
      break;
    }
    return 0u;
  });
}

void WeaponTest::fake_graphics_loads() {
  // The flags are read at each call, so a test may clear one after installing the fakes. A failed
  // load adds no user, so the count returns to 0 once every successful load has had its release.
  fake_neighbour(GameFn::model_load, [this](const RecordedCall&) {
    if (!model_loads_) return 0u;
    ++model_users_;
    return kWeaponModel;
  });
  fake_neighbour(GameFn::model_release, [this](const RecordedCall&) {
    --model_users_;
    return 0u;
  });
  fake_neighbour(GameFn::model_load_textured);
  fake_neighbour(GameFn::space_load_sprite_file, [this](const RecordedCall&) {
    return sprite_file_loads_ ? allocate(SpaceSpriteFile::kBytes) : 0u;
  });
  fake_neighbour(GameFn::space_decode_sprite_frames);
  fake_neighbour(GameFn::sprite_instance_create, [this](const RecordedCall&) {
    return instance_made_ ? allocate(SpriteInstance::kBytes) : 0u;
  });
  fake_neighbour(GameFn::sprite_instance_set_sequence, 1);
  fake_neighbour(GameFn::space_free_sprite_file);
  fake_neighbour(GameFn::sprite_instance_free);
}
