// The named picture slots of a model: the entries of its texture table
// (`TextureEntry`, 36 bytes: the `Picture` shown at +12, the slot's name at
// +16), up to the first entry that shows no picture. An owner (an `Object3D`)
// reaches the table through the model that its model list names first.
#pragma once

#include <cstdint>

#include "game/pictures/model_records.h"

// The `Model` whose picture slots the object at `owner` shows.
Model model_of_owner(std::uint32_t owner);

// The first slot of the model's table named `name`, else 0; the walk stops at
// the first entry without a picture.
std::uint32_t picture_slot_find(std::uint32_t model, std::uint32_t name);
// Puts `picture` into the owner's slot `name`, the picture it held going to
// `out` first when `out` is not 0; the slot, or 0 when there is none.
std::uint32_t picture_slot_replace(std::uint32_t owner, std::uint32_t picture, std::uint32_t out,
                                   std::uint32_t name);
// Puts a non-zero `picture` into the owner's slot `name`; the slot or 0.
std::uint32_t picture_slot_set(std::uint32_t owner, std::uint32_t picture, std::uint32_t name);
