#include "game/render3d/lights.h"

#include <algorithm>
#include <bit>

#include "game/binding/game_function.h"
#include "game/render3d/colour_tables.h"
#include "game/records/render_object_records.h"
#include "runtime/machine/x87_convert.h"

namespace {

// The lights that the list holds, never more than its capacity.
std::uint32_t light_count() {
  return std::min(static_cast<std::uint32_t>(LightList::count.get()), LightList::kCapacity);
}

// The dot product of a light's model direction with the normal, stored as a
// 32-bit float.
float light_facing(Light light, const Vec3fValue& normal) {
  const Vec3fValue l = light.model_direction().get();
  return with_x87_nan(static_cast<float>((static_cast<long double>(l[0]) * normal[0] +
                                          static_cast<long double>(l[1]) * normal[1]) +
                                         static_cast<long double>(l[2]) * normal[2]),
                      l[0], normal[0], l[1], normal[1], l[2], normal[2]);
}

bool faces_light(float facing) { return facing > 0.0f; }
// The corner shading compares the float's bit pattern as an integer.
bool pattern_faces_light(float facing) { return std::bit_cast<std::int32_t>(facing) > 0; }

// The ambient level plus every light that faces the normal, rounded to a
// 32-bit float after each addition.
template <bool (*Faces)(float)>
float light_sum(std::uint32_t normal_address) {
  const Vec3fValue normal = Vec3f(normal_address).get();
  float level = LightList::ambient.get();
  for (std::uint32_t i = 0; i < light_count(); ++i) {
    const float facing = light_facing(LightList::light(i), normal);
    if (Faces(facing)) level = x87_float_sum(level, facing);
  }
  return level;
}

// A 5-bit component times the level, truncated, held at 0 and at its limit.
// The product is exact in a double as in the x87's 64 bits.
std::int32_t lit_component(std::int32_t component, float level, GuestField<std::int32_t> limit) {
  const std::int32_t lit = std::max(0, x87_truncate<std::int32_t>(static_cast<double>(component) * level));
  return std::min(lit, limit.get());
}

}  // namespace

void reset_lights() {
  LightList::count.set(0);
  LightList::ambient.set(kResetAmbientLevel);
}

void set_ambient_light(float level) { LightList::ambient.set(level); }

std::uint32_t add_light(float x, float y, float z) {
  const std::uint32_t index = static_cast<std::uint32_t>(LightList::count.get());
  if (index >= LightList::kCapacity) return 0;
  const Light light = LightList::light(index);
  light.kind().set(Light::kDirectional);
  light.direction().set(engine_from_world({x, y, z}));
  game_call<GameFn::vec3_normalize>(light.direction().address(), light.direction().address());
  LightList::count.set(static_cast<std::int32_t>(index + 1));
  return 1;
}

void setup_object_lights(std::uint32_t object) {
  const Object3D target(object);
  for (std::uint32_t i = 0; i < light_count(); ++i) {
    const Light light = LightList::light(i);
    game_call<GameFn::transform_vector>(light.model_direction().address(),
                                        light.direction().address(),
                                        target.inverse_rotation().address());
  }
}

std::uint32_t light_face_colour(std::uint32_t normal, std::uint32_t colour) {
  if (light_count() == 0) return colour;
  const float level = light_sum<faces_light>(normal);
  const auto signed_colour = static_cast<std::int32_t>(colour);
  const std::int32_t red = lit_component(signed_colour >> 10, level, LightLimits::red_code);
  const std::int32_t green = lit_component((signed_colour >> 5) & 31, level, LightLimits::green_code);
  const std::int32_t blue = lit_component(signed_colour & 31, level, LightLimits::blue_code);
  return static_cast<std::uint32_t>(red) * 1024 + static_cast<std::uint32_t>(green) * 32 +
         static_cast<std::uint32_t>(blue);
}

std::int32_t light_vertex_level(std::uint32_t normal) {
  if (light_count() == 0) return kUnitLightLevel;
  const float level = light_sum<pattern_faces_light>(normal);
  // The product of two floats is exact in a double as in the x87's 64 bits.
  const std::int32_t scaled =
      x87_truncate<std::int32_t>(static_cast<double>(level) * LightList::level_scale.get());
  return std::min(scaled, kBrightestLightLevel);
}
