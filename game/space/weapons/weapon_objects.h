// The 3D objects of a ship's weapons: a projectile or a beam, each an
// `Object3D` drawn from one model of the model cache through a list of two
// detail levels. Only the detail-level pointer (+24) of a new object is set;
// the rest starts zeroed and belongs to the code that draws it.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"
#include "game/shell/assertion_end.h"
#include "runtime/machine/guest_record.h"

// The size of a weapon's `Object3D`.
inline constexpr std::uint32_t kWeaponObjectBytes = 124;

// The texts and source lines of the game's data that an allocation or a
// release passes along; none is read.
struct WeaponBlockLabel {
  std::uint32_t kind, source, line;
};

// What one kind of weapon object is made of, and how its making fails.
struct WeaponModel {
  GameFn caller;
  std::uint32_t model_name;
  // Handed with the model to `model_load_textured`.
  std::uint32_t texture_name;
  WeaponBlockLabel object, levels;
  // The end when the object cannot be had; without one the game ends as
  // out of memory.
  const AssertionFailure* no_object;
  AssertionFailure no_model;
};

// The source texts and lines that the two releases pass along: the detail
// levels, then the object.
struct WeaponRelease {
  std::uint32_t levels_source, levels_line, object_source, object_line;
};

// Allocates the object and stores it in `slot` at once, loads the model
// (a new user of the cached model) and attaches the detail levels; a missing
// object, model or level block ends the game with exit code 0.
void make_weapon_object(const WeaponModel& model, GuestField<std::uint32_t> slot);
// Gives the model back to the cache unless `keep` is set, then frees the
// detail levels and the object.
void free_weapon_object(std::uint32_t object, std::int32_t keep, const WeaponRelease& release);
