// Game functions of the 3D engine's lighting: an ambient level and up to ten
// directional lights, turned into the axes of each drawn model, which shade
// flat colours and the light levels of shaded corners. A light adds the dot
// product of its direction with the normal when that is positive.
#pragma once

#include <cstdint>

#include "game/records/vector_records.h"
#include "runtime/machine/guest_record.h"

// `Light`: one directional light of the list.
class Light : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 28;
  static constexpr std::int32_t kDirectional = 1;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> kind() const { return field<std::int32_t>(0); }
  // Unit vector in engine axes.
  constexpr Vec3f direction() const { return record<Vec3f>(4); }
  // The direction in the axes of the model being drawn.
  constexpr Vec3f model_direction() const { return record<Vec3f>(16); }
};

struct LightList {
  static constexpr std::uint32_t kCapacity = 10;
  static constexpr std::uint32_t kFirst = 0x636F64;
  static constexpr GuestField<std::int32_t> count{0x63707C};
  static constexpr GuestField<float> ambient{0x637088};
  // The scale from a light level of 1.0 to the 16.16 light level, from the
  // game's data.
  static constexpr GuestField<float> level_scale{0x50228C};

  static constexpr Light light(std::uint32_t index) { return Light(kFirst + index * Light::kBytes); }
};

inline constexpr float kResetAmbientLevel = 0.4f;
// The light level of an unlit colour, given when there are no lights.
inline constexpr std::int32_t kUnitLightLevel = 0x10000;
inline constexpr std::int32_t kBrightestLightLevel = 0x20000;

void reset_lights();
void set_ambient_light(float level);
// Adds a light shining along the world-axes direction (x, y, z): 1, or 0 when
// the list is full.
std::uint32_t add_light(float x, float y, float z);
// Turns every light's direction into the axes of the object's model.
void setup_object_lights(std::uint32_t object);
// The 15-bit colour lit for the model-axes normal, each component held at
// its 5-bit light limit.
std::uint32_t light_face_colour(std::uint32_t normal, std::uint32_t colour);
// The 16.16 light level for the model-axes normal, at most 0x20000.
std::int32_t light_vertex_level(std::uint32_t normal);
