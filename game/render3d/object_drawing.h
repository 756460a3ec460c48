// Object drawing: one 3D object per call. The model is chosen by distance
// from the object's level-of-detail table, the object is dropped when the
// model's box lies outside the view volume, the model's script hides parts,
// and each part's faces are culled against the eye, the points that seen
// faces use are transformed and projected, and the faces are drawn.
// `DrawBounds` tells the caller where the object appeared.
#pragma once

#include <cstdint>

void draw_object_3d(std::uint32_t object);
void draw_model_parts(std::uint32_t model, std::uint32_t draw_flags);
void cull_part_faces(std::uint32_t part);
void transform_part_points(std::uint32_t part);
void transform_all_part_points(std::uint32_t part);
