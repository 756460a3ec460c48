// Game functions on the 3D object records that the space code and the face
// drawer call.
#pragma once

#include <cstdint>

// Sets the drawn flag of `DrawBounds` (also for count 0) and widens its
// rectangle by the sx and sy of `count` consecutive `ScreenVertex` records.
void widen_draw_bounds(std::uint32_t vertices, std::int32_t count);
// destination = (source.x, -source.z, source.y): world axes to engine axes.
void vec3_to_view_axes(std::uint32_t destination, std::uint32_t source);
// destination = (source.x, source.z, -source.y): engine axes to world axes.
void vec3_from_view_axes(std::uint32_t source, std::uint32_t destination);
// Stores each angle masked to 14 bits in the `Object3D`.
void set_object_angles(std::uint32_t object, std::int32_t heading, std::int32_t pitch,
                       std::int32_t roll);
