// A running scene for the targets that read the object world's saved-game
// chunk over it: a location record, fifteen objects that ids 1 to 15 resolve
// to (only they have descriptions: loading another id ends the game), and
// quiet fakes of the neighbours that place, draw and animate them. Setting a scene up frees the texts recorded
// in the one before, as the game's own set-up does.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kFuzzLocation = 0x00900000;
// The objects' records, one after another by id (id 0 is not used).
inline constexpr std::uint32_t kFuzzObjects = 0x00A00000;
inline constexpr std::int32_t kFuzzObjectIds = 16;

// The object of id `id`, 0 for an id that names none.
std::uint32_t fuzz_object(std::int32_t id);

// Installs the neighbours' fakes (once; they stay for the process).
void install_running_scene_fakes();

// The location record, its objects and the object world's lists afresh:
// every object unplaced and in no list, no pool, no pending action, no event.
void reset_running_scene();
