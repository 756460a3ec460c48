// Sprite instances (`SpriteInstance`): a space sprite file played into a
// `Picture` of the instance's own, which can be shown in a named picture
// slot of a model so that its faces show the animation.
#pragma once

#include <cstdint>

// A new instance of the loaded sprite file at frame 0, not shown in any
// slot; 0 (with a debug line) for a record that is no sprite file or when
// memory runs out. The two tags only label the allocations of the instance
// and of its picture.
std::uint32_t sprite_instance_create(std::uint32_t file, std::uint32_t tag,
                                     std::uint32_t second_tag);
// Shows the instance's picture in the owner's slot `name`, keeping the
// picture the slot held; 1, or 0 when the owner has no such slot.
std::uint8_t sprite_instance_set_sequence(std::uint32_t owner, std::uint32_t instance,
                                          std::uint32_t name);
// Brings the picture to the current frame, steps the frame once more than
// the file's delay has passed since the last change (wrapping at the frame
// count) and shows the picture in its slot again; the frame after the step,
// 0 for a null instance.
std::int32_t sprite_instance_draw(std::uint32_t instance);
// Frees the instance, its picture and its decode buffer; the slot it shows
// in is left to the caller.
void sprite_instance_free(std::uint32_t instance);
