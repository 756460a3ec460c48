// Ships drawn by the real 3D engine into the frame as the mode-7 screen
// draws them: the renderer started over the game's 640 x 480 frame with the
// screen's view, field of view, model flags and lights, and a ship's 3D
// object given the models that ship creation loads for it.
//
//   poke_render3d_drawing_data();   // the engine's data
//   start_space_renderer();         // the frame's address already set
//   give_ship_model(ship, "SHIP.3D", "SHIP.TEX");
#pragma once

#include <cstdint>

#include "game/records/vector_records.h"
#include "game/space/scene/space_scene_records.h"

// What the engine's drawing of objects reads of the game's data: the maths
// data and projection constants (render3d_maths_data.h), the depth scale
// 2^22 and rounding 0.5 of every projecting routine, a light level scale of
// 65536 and the span routing (span_routing.h).
void poke_render3d_drawing_data();

// The saved view of the game's data set to the whole frame, then what the
// mode-7 screen's set-up does to the renderer: `render_startup`,
// `render_view_reset`, its ambient light, the whole window as the view with
// a field of view of 60 degrees, its model draw flags and its light. The
// renderer's work and depth buffers come from the game's allocation.
void start_space_renderer();

// The camera at `place` (world axes) with all its angles 0: it looks along
// the world's y axis.
void place_camera(const Vec3fValue& place);

// Loads the model file `model_name` through the model cache and attaches the
// texture table `table_name`, as ship creation does, and gives the ship its
// 3D object: a model list whose one level holds the model out to
// kShipModelReach, the object placed where the ship is. The ship's size and
// extents, which its flight and combat read, stay as they are. Answers the
// model.
inline constexpr std::int32_t kShipModelReach = 4000;
std::uint32_t give_ship_model(const ShipRecord& ship, const char* model_name,
                              const char* table_name);
