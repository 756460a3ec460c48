// A model's image: the `Model` record and all its arrays in one block, as a
// model file holds it (every pointer field a byte offset from the block's
// start) and as the loader leaves it (guest pointers).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/pictures/model_records.h"

// What is wrong with the image of `size` bytes at `block`, still holding
// offsets, or nothing when the loader may relocate it: the records and every
// array lie inside the block, the records that the loader and the game
// write (the model record, the parts, the part flags and the drawing script)
// overlap neither each other nor the faces of a drawn part, no part has more
// points or faces than the 3D engine has room for, and every face of a drawn
// part names points of its part.
std::optional<std::string> model_image_fault(std::uint32_t block, std::uint32_t size);

// Turns the offsets of the image at `block` into guest pointers (the absent
// arrays of a part stay 0; its points are always there) and clears the
// palette pointer.
void relocate_model_image(std::uint32_t block);

// The number of parts of the loaded model.
std::uint32_t model_part_total(const Model& model);
// The loaded model's part flags, one byte a part: its own, or its drawing
// script's.
std::uint32_t model_part_flags(const Model& model);

// The first face of a drawn part of the loaded model whose material index
// is not below `materials`, told; nothing when there is none.
std::optional<std::string> model_material_fault(const Model& model, std::int32_t materials);
