// The objects of a scene: those its `LocationScene` names and those moved
// into it at run time (kind-8 records of the record pool), loaded when the
// scene is set up and taken out when it is left.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Loads and stamps the objects that are in scene `scene` of the list
// `scenes` now, brings the location's waiting objects of the scene on
// screen or into play and stamps the accompanying objects. The scene's
// `LocationScene`, 0 when the list has none.
std::uint32_t scene_load_objects(std::int32_t scene, std::uint32_t scenes);
// Takes the objects of `scene_record`, set up as scene `scene`, out again;
// characters moved into it are only hidden.
void scene_unload_objects(std::uint32_t scene_record, std::int32_t scene);

// Native helpers of the object world.

// The first `LocationScene` of the list `scenes` whose number is `scene`, 0
// when there is none.
std::uint32_t find_location_scene(std::int32_t scene, std::uint32_t scenes);
