/*
 * Moves one ship through the game's position and angle setters, then checks both what the ship
 * record keeps and what the 3D objects reached from it receive. The fixture adds the ship to the
 * test space, each setter is run by each call route with guest addresses as arguments, and the
 * results are read back through the record wrappers.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/records/vector_records.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

class ShipPlacement : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    ship_ = add_ship({.kind = 5, .position = {1.0f, 2.0f, 3.0f}, .angles = {1, 2, 3}});
  }

  ShipRecord ship_{0};
};

TEST_F(ShipPlacement, PositionKeepsQAndRSwappedAndPlacesBothObjectsInViewAxes) {
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    const Vec3f point(allocate(Vec3f::kBytes));
    const float p = route == CallRoute::direct ? 12.5f : -7.25f;
    const float q = 0.1f, r = -3.0e6f;
    point.set({p, q, r});

    call_by<GameFn::ship_set_position>(route, ship_.address(), point.address());

    // With p at 12.5 the record holds (12.5, -3.0e6, 0.1) and both objects get (12.5, 3.0e6, 0.1),
    // while the caller's own vector must stay unchanged.
    EXPECT_EQ(ship_.position().get(), (Vec3fValue{p, r, q}));
    const Vec3fValue view = {p, -r, q};
    EXPECT_EQ(Object3D(ship_.object_pointer().get()).position().get(), view);
    const SpacePictureObject picture(ship_.picture_object().get());
    EXPECT_EQ(Object3D(picture.object_pointer().get()).position().get(), view);
    EXPECT_EQ(point.get(), (Vec3fValue{p, q, r}));
  }
}

TEST_F(ShipPlacement, AnglesAreKeptUnmaskedWhileTheObjectTakesThemMasked) {
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    // The mask 0x3FFF turns 16389 into 5 and 0x12345 into 0x2345; 0x3FFF itself is the largest
    // angle that passes through unchanged.
    const std::uint32_t heading = route == CallRoute::direct ? 16384 + 5 : 0x3FFF;
    call_by<GameFn::ship_set_angles>(route, ship_.address(), heading, 0xFFFFFFFFu, 0x12345u);

    EXPECT_EQ(ship_.angles().angle(0).get(), heading);
    EXPECT_EQ(ship_.angles().angle(1).get(), 0xFFFFFFFFu);
    EXPECT_EQ(ship_.angles().angle(2).get(), 0x12345u);
    const Object3D object(ship_.object_pointer().get());
    EXPECT_EQ(object.heading().get(), static_cast<std::int32_t>(heading & 0x3FFF));
    EXPECT_EQ(object.pitch().get(), 0x3FFF);
    EXPECT_EQ(object.roll().get(), 0x2345);
  }
}

}  // namespace
