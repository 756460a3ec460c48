/*
 * Tests how an effect object moves by its velocity and how two points become a pair of direction
 * angles. The first two tests run the functions through each of the call routes and compare the
 * guest memory they leave. The last replaces the arc tangent to see the arguments passed to it and
 * the masking of its answers. The inputs are numbers that floats hold exactly, so results are
 * compared for equality.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <deque>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/vector_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

class EffectMotion : public SpaceTest {
 protected:
  SpacePictureObject effect_object(const Vec3fValue& position, const Vec3fValue& velocity) {
    const SpacePictureObject object(allocate(SpacePictureObject::kBytes));
    // The record holds its picture object within itself, and the pointer is made to lead there, so
    // the move's placing can be read from that object.
    object.object_pointer().set(object.object().address());
    object.position().set(position);
    object.velocity().set(velocity);
    return object;
  }
};

TEST_F(EffectMotion, AnEffectObjectMovesOneFullStepAndPlacesItsObjectInViewAxes) {
  struct Case {
    Vec3fValue position, velocity, moved;
  };
  const Case cases[] = {
      {{1.5f, -2.0f, 3.25f}, {0.0f, 0.0f, 0.0f}, {1.5f, -2.0f, 3.25f}},
      {{1.5f, -2.0f, 3.25f}, {0.5f, 4.0f, -0.25f}, {2.0f, 2.0f, 3.0f}},
  };
  for (const Case& c : cases) {
    for (const CallRoute route : kCallRoutes) {
      SCOPED_TRACE(call_route_name(route));
      // Moving changes the position in place, so the next route needs a new object.
      const SpacePictureObject object = effect_object(c.position, c.velocity);
      call_by<GameFn::effect_object_move>(route, object.address());
      EXPECT_EQ(object.position().get(), c.moved);
      EXPECT_EQ(object.velocity().get(), c.velocity);
      EXPECT_EQ(object.object().position().get(), engine_from_world(c.moved));
    }
  }
}

struct AimCase {
  const char* name;
  Vec3fValue a, b;
  std::int32_t heading, elevation;  // -1: the masked angle of (0, 0)
};

TEST_F(EffectMotion, AnglesTowardAPointAreMasked14BitAnglesFromBToA) {
  // The angle of (0, 0) is taken from the game's own arc tangent and not assumed; -1 in the table
  // stands for it.
  const auto level = static_cast<std::int32_t>(game_call<GameFn::angle_atan2>(0.0f, 0.0f)) & 0x3FFF;
  // A full turn is 16384 units, with heading 0 along +y and 4096 along +x. From (1, 1) to (3, 3)
  // both differences are 2, which gives 2048. In the last case dz is -3 over a distance of 3, so
  // -2048 is masked to 14336.
  const AimCase cases[] = {
      {"identical points", {5.0f, 6.0f, 7.0f}, {5.0f, 6.0f, 7.0f}, -1, -1},
      {"z only, above", {1.0f, 2.0f, 9.0f}, {1.0f, 2.0f, 3.0f}, -1, 4096},
      {"z only, below", {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 9.0f}, -1, 12288},
      {"+x +y", {3.0f, 3.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, 2048, 0},
      {"+x -y", {3.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, 6144, 0},
      {"-x -y", {-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, 10240, 0},
      {"-x +y", {-1.0f, 3.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, 14336, 0},
      {"down at 45 degrees", {4.0f, 0.0f, -3.0f}, {1.0f, 0.0f, 0.0f}, 4096, 14336},
  };
  for (const AimCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const CallRoute route : kCallRoutes) {
      const std::uint32_t out = allocate(8);
      poke_words(out, {0xFFFFFFFF, 0xFFFFFFFF});
      call_by<GameFn::angles_toward_point>(route, out, c.a[0], c.a[1], c.a[2], c.b[0], c.b[1],
                                           c.b[2]);
      EXPECT_EQ(rds32(out), c.heading < 0 ? level : c.heading) << call_route_name(route);
      EXPECT_EQ(rds32(out + 4), c.elevation < 0 ? level : c.elevation) << call_route_name(route);
    }
  }
}

TEST_F(EffectMotion, AnglesTowardAPointAreMaskedWhateverTheArcTangentAnswers) {
  // 0xFFFFFFFF keeps its low 14 bits as 0x3FFF, and 0x4005 loses bit 14 to leave 5. The heading is
  // asked for first, then the elevation.
  std::deque<std::uint32_t> answers = {0xFFFFFFFFu, 0x4005u};
  fake_neighbour(GameFn::angle_atan2, [&answers](const RecordedCall&) {
    const std::uint32_t answer = answers.front();
    answers.pop_front();
    return answer;
  });
  const std::uint32_t out = allocate(8);
  game_call<GameFn::angles_toward_point>(out, 4.0f, 6.0f, 1.0f, 1.0f, 2.0f, 3.5f);

  EXPECT_EQ(rds32(out), 0x3FFF);
  EXPECT_EQ(rds32(out + 4), 5);
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  const std::vector<NeighbourCall> calls = calls_of(GameFn::angle_atan2);
  ASSERT_EQ(calls.size(), 2u);
  // (dx, dy) of A - B, then (dz, the distance of the two points without z).
  EXPECT_EQ(calls[0].arguments[0], bits(3.0f));
  EXPECT_EQ(calls[0].arguments[1], bits(4.0f));
  EXPECT_EQ(calls[1].arguments[0], bits(-2.5f));
  EXPECT_EQ(calls[1].arguments[1], bits(5.0f));
}

}  // namespace
