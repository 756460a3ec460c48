// The state of an object's script triggers (their use counters and counter
// modes), kept in the record pool while the object is unloaded. Only the
// triggers whose counter was consulted are saved; each is named by the
// script list that holds it and its key in that list.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them); `object` is
// an `ObjectRecord`.

// Saves the state of the object's consulted triggers.
void object_save_triggers(std::uint32_t object);
// The item of `save` (a `TriggerStateSave`) for the trigger `key` of list
// `list`, 0 when it has none.
std::uint32_t trigger_save_find_item(std::uint32_t save, std::int32_t key, std::int32_t list);
// Puts the saved states back into the object's triggers.
void object_restore_triggers(std::uint32_t object);
// 1 in al when `id` has a `TriggerStateSave`.
std::uint8_t object_has_trigger_save(std::int32_t id);
