// What the game changed in an object, kept in the record pool while the
// object is unloaded: commit copies it into the object's saves, the loader
// copies it back into the object made afresh from its description. Times are
// kept relative to the game clock, so a timer keeps the time it had left.
#pragma once

#include <cstdint>

// Bits of an object's change word (`ObjectRecord` +260) that the game sets.
inline constexpr std::uint32_t kChangedByAction = 0x01;
inline constexpr std::uint32_t kChangedForFullSave = 0x02;
inline constexpr std::uint32_t kChangedTriggers = 0x20;

// Game functions (arguments and results as the guest sees them); `object` is
// an `ObjectRecord`.

// Saves what changed (not for a character) and clears the change word;
// answers `object`.
std::uint32_t object_commit_changes(std::uint32_t object);
// Makes or refreshes the short save.
void object_save_short(std::uint32_t object);
// Drops the short save and makes or refreshes the full save.
void object_save_full(std::uint32_t object);
// Saves the object's companion and clears its change flag; answers the
// companion, or `object` when it has none.
std::uint32_t object_ext4_get(std::uint32_t object);
// Restores the object from its short or else its full save and clears its
// change word; answers `object`.
std::uint32_t object_restore_state(std::uint32_t object);
void object_restore_short(std::uint32_t object);
void object_restore_full(std::uint32_t object);
void object_restore_companion(std::uint32_t object);
// 1 in al when `id` has a short or a full save.
std::uint8_t object_has_state_save(std::int32_t id);

// Native helpers, shared by the pool's full saves and the objects of saved
// games.

// Copies the object's fields into the full save at `record` and stores its
// time left; the header is the caller's.
void fill_full_save(std::uint32_t record, std::uint32_t object);
// Copies a full save's fields back into the object and makes its due time
// absolute again.
void apply_full_save(std::uint32_t object, std::uint32_t record);
