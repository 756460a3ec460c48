/*
 * Builds and takes down the guest-memory blocks behind one weapon object: the `Object3D`, its
 * detail-level list and a use of a cached model. Making goes from the object to the model to the
 * levels, and each result is checked before the next step uses it. Releasing follows the same
 * links from the object and frees in the opposite direction.
 */
#include "game/space/weapons/weapon_objects.h"

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/records/render_object_records.h"
#include "game/shell/out_of_memory.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/picture_objects.h"

namespace {

constexpr std::uint32_t kWeaponEndExitCode = 0;

// Gives the guest address of the block, or 0 when there is none; the callers test for it.
std::uint32_t allocate_weapon_block(std::uint32_t bytes, const WeaponBlockLabel& label) {
  return game_call<GameFn::mem_alloc>(bytes, label.kind, label.source, label.line);
}

}  // namespace

void make_weapon_object(const WeaponModel& model, GuestField<std::uint32_t> slot) {
  const Object3D object(allocate_weapon_block(kWeaponObjectBytes, model.object));
  // Stored before the test, so the slot holds 0 when the allocation failed and already names the
  // object while the model loads.
  slot.set(object.address());
  if (object.address() == 0) {
    // With a `no_object` record the end is that assertion; otherwise it is the out-of-memory end,
    // which reports the 124 bytes asked for. The code below relies on neither call returning.
    if (model.no_object != nullptr)
      fail_assertion(model.caller, kWeaponEndExitCode, *model.no_object);
    fail_out_of_memory(model.caller, kWeaponObjectBytes, kWeaponEndExitCode);
  }
  const std::uint32_t loaded = game_call<GameFn::model_load>(model.model_name);
  if (loaded == 0) fail_assertion(model.caller, kWeaponEndExitCode, model.no_model);

  const std::uint32_t levels = allocate_weapon_block(SpacePictureObject::kDetailLevelBytes, model.levels);
  if (levels == 0)
    fail_out_of_memory(model.caller, SpacePictureObject::kDetailLevelBytes, kWeaponEndExitCode);
  // The levels are filled in before the object points at them, so the object never refers to an
  // unfilled list.
  set_single_model_levels(levels, loaded);
  object.lod_table().set(levels);
  // Works on the cached model and not on the object, and therefore needs only the address that
  // `model_load` gave.
  game_call<GameFn::model_load_textured>(loaded, model.texture_name);
}

void free_weapon_object(std::uint32_t object, std::int32_t keep, const WeaponRelease& release) {
  // Read first, since the object is the only way to its levels here. `object` must be one that
  // `make_weapon_object` completed; the caller's slot is not reset.
  const std::uint32_t levels = Object3D(object).lod_table().get();
  // The first entry is enough because the levels were made from a single model. It has to be read
  // before the next line frees the list. Any nonzero `keep` leaves the model's use in place.
  if (keep == 0) game_call<GameFn::model_release>(ModelListEntry(levels).model().get());
  game_call<GameFn::mem_free>(levels, release.levels_source, release.levels_line);
  game_call<GameFn::mem_free>(object, release.object_source, release.object_line);
}
