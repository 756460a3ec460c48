// Space picture objects (`SpacePictureObject`): the small 3D objects of the
// space scene that are no ships, each drawn from one model up to a fixed
// distance, with an optional sprite file and sprite instance.
#pragma once

#include <cstdint>

// Fills the detail levels of an object drawn from one model: `levels` is a
// block of two `ModelListEntry` records (`SpacePictureObject::
// kDetailLevelBytes`), the model up to the farthest distance, then the end
// of the list, which names the model again.
void set_single_model_levels(std::uint32_t levels, std::uint32_t model);

// Game functions (arguments and results as the guest sees them).

// A new object of the model and texture table named after `name`. A name
// equal to the game's fixed picture name first gets a new first letter in
// place, 'a' plus the low byte of the picture-object counter, which then
// rises. A record or model that cannot be had ends the game.
std::uint32_t space_create_picture_object(std::uint32_t name);
// Frees the object (nothing for 0) and its sprite instance, releasing its
// model from the model cache unless `keep_model` is set, and lowers the
// picture-object counter. Its sprite file belongs to its owner.
void space_free_picture_object(std::uint32_t object, std::uint32_t keep_model);
