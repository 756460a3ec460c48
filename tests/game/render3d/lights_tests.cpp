/*
 * Checks how the light list is filled, turned into an object's axes and used to shade face colours
 * and vertex levels. Lights are added with world directions, the object's inverse rotation turns
 * these into model directions, and shading sums the ambient level with the lights that face a
 * normal. The shading tests skip the first two steps and write model directions straight into the
 * list, which is shared guest state that the fixture resets before each test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "game/render3d/colour_tables.h"
#include "game/render3d/lights.h"
#include "game/records/render_object_records.h"
#include "tests/game/render3d/render3d_test.h"

namespace {

class Lights : public Render3dTest {
 protected:
  void SetUp() override {
    Render3dTest::SetUp();
    // With this scale a light level of 1.0 comes out as 65536, so 0.4 is expected as 26214, the
    // fraction cut off.
    LightList::level_scale.set(65536.0f);
    // Set to 31, the largest five-bit component, so the limits hold back only overflow unless a
    // test lowers them.
    LightLimits::red_code.set(31);
    LightLimits::green_code.set(31);
    LightLimits::blue_code.set(31);
    game_call<GameFn::reset_lights>();
    normal_ = vector({0.0f, 0.0f, 1.0f});
  }

  // Lights whose model directions are already set, as for a drawn object.
  static void place_lights(float ambient, const std::vector<Vec3fValue>& model_directions) {
    // Bypasses adding lights and turning them for an object, so a test can use directions that
    // normalising would change, NaNs among them. The count replaces the previous one, so lights of
    // an earlier case don't linger.
    game_call<GameFn::set_ambient_light>(ambient);
    LightList::count.set(static_cast<std::int32_t>(model_directions.size()));
    for (std::uint32_t i = 0; i < model_directions.size(); ++i) {
      LightList::light(i).kind().set(Light::kDirectional);
      LightList::light(i).model_direction().set(model_directions[i]);
    }
  }

  std::uint32_t face_colour(std::uint32_t colour) {
    return game_call<GameFn::light_face_colour>(normal_.address(), colour);
  }
  std::int32_t vertex_level() {
    // The call answers with an unsigned word, but a level can be negative: an ambient level of
    // -0.5 gives -32768.
    return static_cast<std::int32_t>(game_call<GameFn::light_vertex_level>(normal_.address()));
  }

  Vec3f normal_{0};
};

// Named by their dot product with the fixture's normal (0, 0, 1): 1 for towards, -1 for away and 0
// for across. Only a positive product adds light.
constexpr Vec3fValue kTowards{0.0f, 0.0f, 1.0f};
constexpr Vec3fValue kAway{0.0f, 0.0f, -1.0f};
constexpr Vec3fValue kAcross{1.0f, 0.0f, 0.0f};

// Packs five-bit components with red highest; (12, 12, 12) gives 0x318C.
constexpr std::uint32_t colour(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r << 10 | g << 5 | b;
}

}  // namespace

TEST_F(Lights, ResetEmptiesTheListWithAnAmbientLevelOfPointFour) {
  LightList::count.set(4);
  game_call<GameFn::reset_lights>();
  EXPECT_EQ(LightList::count.get(), 0);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(LightList::ambient.get()), 0x3ECCCCCDu);
}

// An empty list bypasses shading altogether: the ambient level isn't applied, and bits above the
// fifteen of the colour come back as they were given.
TEST_F(Lights, WithoutLightsColoursAndLevelsStayUnlitWhateverTheAmbientLevel) {
  for (const float ambient : {0.4f, 3.0f, -1.0f}) {
    game_call<GameFn::set_ambient_light>(ambient);
    EXPECT_EQ(face_colour(0x1234), 0x1234u);
    EXPECT_EQ(face_colour(0xFFFF8000), 0xFFFF8000u);
    EXPECT_EQ(vertex_level(), kUnitLightLevel);
  }
}

// The level is the ambient one plus the positive dot products. With 0.5 and a light facing fully
// it is 1.5, which takes components 10, 20 and 5 to 15, 30 and 7, and the vertex level to 98304.
// Three such lights give 3.5: the vertex level is capped, while the face colour still uses the
// full sum, 4 * 3.5 = 14.
TEST_F(Lights, ShadingTable) {
  struct Case {
    const char* name;
    float ambient;
    std::vector<Vec3fValue> lights;
    std::uint32_t colour;
    std::uint32_t lit;
    std::int32_t level;
  };
  // Builds the NaNs from exact bits, as their sign and payload decide which one is picked and how
  // the corners count it.
  const auto nan = [](std::uint32_t bits) { return std::bit_cast<float>(bits); };
  constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
  const Case cases[] = {
      {"ambient only", 0.4f, {kAway}, colour(31, 31, 31), 0x318C, 26214},
      {"light across the normal adds nothing", 0.4f, {kAcross, kAway}, colour(31, 31, 31), 0x318C, 26214},
      {"facing light raises the level", 0.5f, {kTowards}, colour(10, 20, 5), colour(15, 30, 7), 98304},
      {"level above one held at the limits", 0.75f, {kTowards, kAway}, colour(31, 20, 1),
       colour(31, 31, 1), 114688},
      {"half-facing light", 0.0f, {{0.0f, 0.6f, 0.8f}}, colour(10, 10, 10), colour(8, 8, 8), 52428},
      {"vertex level capped", 0.5f, {kTowards, kTowards, kTowards}, colour(4, 4, 4),
       colour(14, 14, 14), kBrightestLightLevel},
      {"negative ambient gives components of 0", -0.5f, {kAway}, colour(31, 31, 31), 0, -32768},
      // A light facing as a NaN, the one the x87 picks of two: the corners
      // count it by its sign, and a NaN level truncates to the indefinite.
      {"negative NaN facing", 0.25f, {{nan(0x7FC00001u), nan(0xFFC00002u), 0.0f}},
       colour(31, 31, 31), colour(7, 7, 7), 16384},
      {"positive NaN facing", 0.25f, {{nan(0xFFC00001u), nan(0x7FC00002u), 0.0f}},
       colour(31, 31, 31), colour(7, 7, 7), kIndefinite},
      {"signalling NaN quietened before the choice", 0.25f,
       {{nan(0x7F800003u), nan(0xFFC00002u), 0.0f}}, colour(31, 31, 31), colour(7, 7, 7),
       kIndefinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place_lights(c.ambient, c.lights);
    EXPECT_EQ(face_colour(c.colour), c.lit) << std::hex << face_colour(c.colour);
    EXPECT_EQ(vertex_level(), c.level);
  }
}

TEST_F(Lights, LitComponentsAreHeldAtTheirOwnLimits) {
  LightLimits::red_code.set(25);
  LightLimits::green_code.set(15);
  LightLimits::blue_code.set(3);
  // The level is 0.5 + 1 + 1 = 2.5. Full components reach 77 and are each held at their own limit,
  // while 5, 4 and 1 give 12, 10 and 2 and stay within them.
  place_lights(0.5f, {kTowards, kTowards});
  EXPECT_EQ(face_colour(colour(31, 31, 31)), colour(25, 15, 3));
  EXPECT_EQ(face_colour(colour(5, 4, 1)), colour(12, 10, 2));
}

// World (x, y, z) becomes engine (x, -z, y), divided by the length: (3, 0, 4) has length 5 and
// gives (0.6, -0.8, 0). A zero direction is still accepted, takes up a slot and stays zero instead
// of being divided by its length.
TEST_F(Lights, AddedLightsPointAlongTheWorldDirectionInEngineAxesNormalised) {
  EXPECT_EQ(game_call<GameFn::add_light>(3.0f, 0.0f, 4.0f), 1u);
  EXPECT_EQ(game_call<GameFn::add_light>(0.0f, 0.0f, 0.0f), 1u);
  EXPECT_EQ(LightList::count.get(), 2);
  const Light first = LightList::light(0);
  EXPECT_EQ(first.kind().get(), Light::kDirectional);
  EXPECT_FLOAT_EQ(first.direction().x().get(), 0.6f);
  EXPECT_FLOAT_EQ(first.direction().y().get(), -0.8f);
  EXPECT_EQ(first.direction().z().get(), 0.0f);
  EXPECT_EQ(LightList::light(1).direction().get(), (Vec3fValue{0.0f, -0.0f, 0.0f}));
}

TEST_F(Lights, TheEleventhLightIsRefusedAndChangesNothing) {
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(game_call<GameFn::add_light>(1.0f, static_cast<float>(i), 0.0f), 1u);
  // Eleven records are compared although the list holds ten, so a write into the place just past
  // the last light would show as well.
  const std::vector<std::uint8_t> before = peek_bytes(LightList::kFirst, 11 * Light::kBytes);
  EXPECT_EQ(game_call<GameFn::add_light>(5.0f, 5.0f, 5.0f), 0u);
  EXPECT_EQ(LightList::count.get(), 10);
  EXPECT_EQ(peek_bytes(LightList::kFirst, 11 * Light::kBytes), before);
}

// The two world directions become engine (1, 0, 0) and (0, 1, 0), so each one picks out a single
// row of the inverse rotation as its model direction.
TEST_F(Lights, ModelDirectionsComeFromTheObjectsInverseRotation) {
  game_call<GameFn::add_light>(1.0f, 0.0f, 0.0f);
  game_call<GameFn::add_light>(0.0f, 0.0f, -1.0f);
  const Object3D object(guest_buffer(512));
  // Engine x turns into model z, engine y into model -x.
  object.inverse_rotation().set({0, 0, 1, -1, 0, 0, 0, 1, 0});
  game_call<GameFn::setup_object_lights>(object.address());
  EXPECT_EQ(LightList::light(0).model_direction().get(), (Vec3fValue{0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(LightList::light(1).model_direction().get(), (Vec3fValue{-1.0f, 0.0f, 0.0f}));
  // The turned lights shade the model's own normals.
  game_call<GameFn::set_ambient_light>(0.5f);
  // Light 0 now lies along the normal and adds 1, light 1 lies across it and adds nothing: 10 *
  // 1.5 = 15.
  EXPECT_EQ(face_colour(colour(10, 10, 10)), colour(15, 15, 15));
}
