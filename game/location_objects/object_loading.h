// Loading an object: its `ObjectRecord` built from its compiled description
// (a header item, dialogue entries and four script sections), put on the
// loaded-object list, with its companion, its saved changes and its sprite.
//
// Descriptions are archive data: while one is read, its resource is the
// current `ScopedResourceBound`, and an item or a length that runs past its
// end ends the game naming the resource.
#pragma once

#include <cstdint>

// Whether the description of `id` is there to load the object from.
bool object_description_exists(std::uint32_t id);

// Game functions (arguments and results as the guest sees them).

// The loaded record of `id`, loaded now when it is not; ends the game when
// the description is missing or malformed.
std::uint32_t object_load(std::uint32_t id);
// A new record from the description named by the text at `name`, without
// its id, tag, companion or sprite and on no list.
std::uint32_t object_desc_load(std::uint32_t name);
// A new `ObjectDialogueEntry` from the entry item at `item`, without extra
// values (-1 each).
std::uint32_t object_dialogue_entry_create(std::uint32_t item);
// 1 in al when the location's number table lists `id`.
std::uint8_t object_has_companion(std::uint32_t id);
