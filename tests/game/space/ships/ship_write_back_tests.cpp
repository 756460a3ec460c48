/*
 * Tests two routines that write through guest memory: one copies the ships' positions and presence
 * into their world objects, the other multiplies a model's points. Each fixture builds its records
 * by hand in the heap, calls the routine by its address and reads the raw values back. The inputs
 * include missing objects, empty slots and counts that disagree with the data, since the routines
 * must skip these without writing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/space/scene/space_scene_records.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ships/ship_test.h"

namespace {

class ShipWriteBack : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    // The scale between ship and object positions: the expected values are the ships' coordinates
    // divided by this ten.
    wrf32(0x4FD0D3, 10.0F);
  }

  static std::uint32_t world_object(std::uint8_t flags) {
    const std::uint32_t object = allocate(kObjectRecordBytes);
    wr8(object + kObjectFlags, flags);
    return object;
  }
  static std::vector<std::int32_t> object_values(std::uint32_t object) {
    return {static_cast<std::int32_t>(rd8(object + kObjectFlags)),
            static_cast<std::int32_t>(rd32(object + kObjectX)),
            static_cast<std::int32_t>(rd32(object + kObjectY)),
            static_cast<std::int32_t>(rd32(object + kObjectDepth)),
            static_cast<std::int32_t>(rd32(object + kObjectChanges))};
  }
};

TEST_F(ShipWriteBack, EachShipIsWrittenIntoItsObjectAsPresentUnlessRemoved) {
  // Divided by ten and cut toward zero: 123.9 gives 12, -45.5 gives -4 and 7 gives 0. Rounding
  // down would make the second -5.
  const ShipRecord live = add_ship({.kind = kPlayerShipKind, .position = {123.9F, -45.5F, 7}});
  const ShipRecord removed = add_ship({.kind = 4, .position = {-19.99F, 300, 0.5F}});
  const ShipRecord without_object = add_ship({.kind = 4, .position = {1, 2, 3}});
  add_ship({.kind = 4});
  // Empties the fourth slot while the list still counts it, so the routine has to step over a null
  // ship.
  ship_list().ship(3).set(0);
  live.world_object().set(world_object(0x01));
  // The flags start the wrong way round: bit 0x20 is clear on the live ship's object and set on
  // the removed one's. Each must flip while bit 0x01 stays.
  removed.world_object().set(world_object(0x21));
  removed.removed().set(1);

  game_call_address(guest_address_of(GameFn::space_store_ships_to_objects));

  EXPECT_EQ(object_values(live.world_object().get()),
            (std::vector<std::int32_t>{0x21, 12, -4, 0, 1}));
  // A removed ship still has its position written, and its object is marked as changed too. Here
  // -19.99 gives -1, again cut toward zero.
  EXPECT_EQ(object_values(removed.world_object().get()),
            (std::vector<std::int32_t>{0x01, -1, 30, 0, 1}));
  EXPECT_EQ(without_object.world_object().get(), 0u);
  // A ship without an object has the address 0 there; a write through it would show up in these
  // first bytes.
  EXPECT_EQ(peek_bytes(0, 32), std::vector<std::uint8_t>(32, 0)) << "nothing written at 0";

  kShipListPointer.set(0);
  // With no ship list the call has only to return.
  game_call<GameFn::space_store_ships_to_objects>();
}

class ModelScaling : public ShipTest {
 protected:
  // A model whose parts hold these points (three floats each); a part's
  // count as given, which may differ from its points.
  struct PartPlan {
    std::int32_t count;
    std::vector<float> coordinates;
  };
  std::uint32_t object_with_model(std::int32_t part_count, const std::vector<PartPlan>& parts) {
    const Model model(allocate(Model::kBytes));
    // Set apart from the number of plans, so that a test can claim fewer parts than exist, or a
    // negative number.
    model.part_count().set(part_count);
    model.parts().set(allocate(ModelPart::kBytes * static_cast<std::uint32_t>(parts.size())));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const ModelPart part(model.parts().get() + ModelPart::kBytes * static_cast<std::uint32_t>(i));
      part.point_count().set(parts[i].count);
      part.points().set(allocate(4 * static_cast<std::uint32_t>(parts[i].coordinates.size())));
      poke_floats(part.points().get(), parts[i].coordinates);
      // Kept so that floats() can read a part's points by its index in the plans, even a part the
      // model does not count.
      points_.push_back(part.points().get());
    }
    // Room for two levels, of which only the first is given a model.
    const std::uint32_t levels = allocate(2 * ModelListEntry::kBytes);
    ModelListEntry(levels).distance_limit().set(256000);
    ModelListEntry(levels).model().set(model.address());
    const std::uint32_t object = allocate(124);
    Object3D(object).lod_table().set(levels);
    return object;
  }
  static void scale(std::uint32_t object, float by) {
    game_call_address(guest_address_of(GameFn::space_scale_model_vertices), object, by);
  }
  std::vector<float> floats(std::size_t part, std::size_t count) const {
    std::vector<float> values;
    for (std::size_t i = 0; i < count; ++i)
      values.push_back(rdf32(points_[part] + 4 * static_cast<std::uint32_t>(i)));
    return values;
  }

  std::vector<std::uint32_t> points_;
};

TEST_F(ModelScaling, EveryCoordinateOfEveryCountedPointIsScaledInPlace) {
  // Four parts are built but three counted. Only the first has a positive count within that range,
  // so its two points, six floats, are all that may change.
  const std::uint32_t object = object_with_model(
      3, {{2, {1, 2, 3, -4, 5, 0.5F}}, {0, {7, 7, 7}}, {-1, {9, 9, 9}}, {1, {8, 8, 8}}});
  scale(object, 2.0F);
  EXPECT_EQ(floats(0, 6), (std::vector<float>{2, 4, 6, -8, 10, 1}));
  EXPECT_EQ(floats(1, 3), (std::vector<float>{7, 7, 7})) << "no points";
  EXPECT_EQ(floats(2, 3), (std::vector<float>{9, 9, 9})) << "a negative count is none";
  EXPECT_EQ(floats(3, 3), (std::vector<float>{8, 8, 8})) << "beyond the part count";

  // Works on the doubled values: the first coordinate goes 1, 2, 0.5. Powers of two keep each
  // result exact, so plain equality is enough.
  scale(object, 0.25F);
  EXPECT_EQ(floats(0, 6), (std::vector<float>{0.5F, 1, 1.5F, -2, 2.5F, 0.25F}))
      << "two scalings multiply";
}

TEST_F(ModelScaling, AModelOfNoOrANegativeNumberOfPartsIsLeftAlone) {
  for (const std::int32_t parts : {0, -1}) {
    // Without this, index 0 would still name the points of the previous round's model.
    points_.clear();
    const std::uint32_t object = object_with_model(parts, {{1, {3, 4, 5}}});
    scale(object, 3.0F);
    EXPECT_EQ(floats(0, 3), (std::vector<float>{3, 4, 5})) << parts;
  }
}

}  // namespace
