// What the game changed in the scenes of a location, kept in the record
// pool per location: the scene that an object was moved into (kind 8) and
// a scene's changed placement (kind 16). Both are found only while their
// location is the current one.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Records that `object` (an `ObjectRecord`) is now in scene `value` of the
// current location; the record goes when an object other than a character
// gets back the scene byte it had when the record was made.
void object_ext8_add(std::uint32_t object, std::int32_t value);
// Drops the kind-8 record of `id` in the current location.
void object_ext8_remove(std::int32_t id);
// The scene that `id` was moved into in the current location, -1 none.
std::int32_t object_ext8_value(std::int32_t id);
// -1 when `value` is the scene byte that `id`'s record replaced, 1 when it
// is the scene it was moved into, 0 otherwise or without a record.
std::int32_t object_ext8_compare(std::int32_t id, std::int32_t value);
// The owners of the kind-8 records of scene `value` in `location`, one per
// call in list order, then -1 once; one walk at a time.
std::int32_t object_ext8_next(std::int32_t value, std::int32_t location);
// Keeps a copy of `placement` (a `LocationPlacement`) for the current
// location; a field that holds its no-value mark keeps the copy's value.
void object_ext16_save(std::uint32_t placement);
// Puts the kept copy of the placement's scene back into `placement`; without
// one it stays as it is.
void object_ext16_restore(std::uint32_t placement);
// 1 in al when scene `id` has a kept placement in the current location.
std::uint8_t object_has_ext16(std::int32_t id);
