// Walks over object lists that the rest of the game asks of the object
// manager: the loaded objects with a condition bit, committing every loaded
// object's changes, the area object of a walk area and the preferred acting
// object of a list.
#pragma once

#include <cstdint>

// The game's table of nine object ids, tried in order by
// `object_pick_preferred`.
inline constexpr std::uint32_t kPreferredObjects = 0x568448;
inline constexpr std::uint32_t kPreferredObjectCount = 9;

// Game functions (arguments and results as the guest sees them).

// A new list of the loaded objects whose flag word (for the code 0x20) or
// condition word (for any other code) shares a bit with `code`, the longest
// loaded first; 0 when none does. The nodes belong to the caller.
std::uint32_t objects_test_condition(std::uint32_t code);
// Commits the changes of every loaded object whose change word is not 0.
void objects_commit_all();
// The first of the current scene's area objects that belongs to walk area
// `area`, or 0.
std::uint32_t location_find_object(std::int32_t area);
// The id of the first object of the preference table found in `list` (a
// chain of `ObjectRecord`s), else that of the list's first object; 0 for an
// empty list.
std::uint32_t object_pick_preferred(std::uint32_t list);
