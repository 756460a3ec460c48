/*
 * Writes a ship's position and angles to its record and passes them on to its 3D objects, so that
 * record and picture agree. A move reaches the picture object too, while a turn reaches only the
 * ship's own object.
 */
#include "game/space/scene/ship_placement.h"

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"

void ship_set_position(std::uint32_t ship_address, std::uint32_t point) {
  const ShipRecord ship(ship_address);
  const Vec3fValue pqr = Vec3f(point).get();
  ship.position().set({pqr[0], pqr[2], pqr[1]});
  // Takes the original point, not the position just stored, whose last two components are already
  // swapped.
  game_call<GameFn::vec3_to_view_axes>(ship.object_pointer().get(), point);
  const SpacePictureObject picture(ship.picture_object().get());
  game_call<GameFn::vec3_to_view_axes>(picture.object_pointer().get(), point);
}

void ship_set_angles(std::uint32_t ship_address, std::uint32_t heading, std::uint32_t pitch,
                     std::uint32_t bank) {
  const ShipRecord ship(ship_address);
  ship.angles().angle(0).set(heading);
  ship.angles().angle(1).set(pitch);
  ship.angles().angle(2).set(bank);
  game_call<GameFn::set_object_angles>(ship.object_pointer().get(), heading, pitch, bank);
}
