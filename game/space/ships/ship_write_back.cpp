/*
 * Carries state out of the space scene in two independent ways. The first walks the ship list and
 * puts each ship's position, converted to whole object units, and its presence into the world
 * object behind it. The second multiplies a model's points where they lie, so calling it twice
 * applies both scales.
 */
#include "game/space/ships/ship_write_back.h"

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Of the game's data: a ship's coordinates are this many times its world
// object's.
constexpr GuestField<float> kObjectUnit{0x4FD0D3};
// Of the world object.
constexpr std::uint32_t kWrittenBack = 1;

// Divides in extended precision and truncates toward zero: were the unit 100, -250 would become
// -2, not -3.
std::int32_t object_coordinate(float ship_coordinate) {
  return x87_truncate<std::int32_t>(static_cast<long double>(ship_coordinate) /
                                    static_cast<long double>(kObjectUnit.get()));
}

void store_ship(const ShipRecord& ship) {
  GuestFrame frame(Vec3f::kBytes);
  const Vec3f position(frame.address());
  // The position goes into the scratch frame, which must outlive the read of its values below.
  game_call<GameFn::vec3_from_view_axes>(ship.object_pointer().get(), position.address());
  const std::uint32_t object = ship.world_object().get();
  if (object == 0) return;
  const std::uint8_t flags = rd8(object + kObjectFlags);
  // Changes just the presence bit; the other flags keep their state.
  wr8(object + kObjectFlags, ship.removed().get() != 0 ? flags & ~kObjectPresent
                                                       : flags | kObjectPresent);
  const Vec3fValue values = position.get();
  wr32(object + kObjectX, static_cast<std::uint32_t>(object_coordinate(values[0])));
  wr32(object + kObjectY, static_cast<std::uint32_t>(object_coordinate(values[1])));
  wr32(object + kObjectDepth, static_cast<std::uint32_t>(object_coordinate(values[2])));
  wr32(object + kObjectChanges, kWrittenBack);
}

// Stops a negative count from turning into a huge unsigned loop bound.
std::uint32_t count_or_none(std::int32_t count) {
  return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

}  // namespace

void space_store_ships_to_objects() {
  const ShipList list(kShipListPointer.get());
  if (list.address() == 0) return;
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i) {
    rt_poll_if_requested();
    // A slot of the list may be empty, so 0 is passed over.
    if (const std::uint32_t ship = list.ship(i).get(); ship != 0) store_ship(ShipRecord(ship));
  }
}

void space_scale_model_vertices(std::uint32_t object, float scale) {
  const ModelListEntry nearest(Object3D(object).lod_table().get());
  const Model model(nearest.model().get());
  for (std::uint32_t g = 0; g < count_or_none(model.part_count().get()); ++g) {
    rt_poll_if_requested();
    const ModelPart part(model.parts().get() + ModelPart::kBytes * g);
    const Vec3f first(part.points().get());
    for (std::uint32_t v = 0; v < count_or_none(part.point_count().get()); ++v) {
      const Vec3f point(first.address() + Vec3f::kBytes * v);
      for (std::uint32_t axis = 0; axis < 3; ++axis)
        point.component(axis).set(x87_float_product(point.component(axis).get(), scale));
    }
  }
}
