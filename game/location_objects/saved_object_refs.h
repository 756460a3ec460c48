// Objects named by a saved game. Loading an object whose description is not
// there ends the game; a load therefore checks, before anything changes, that
// every object its applying would load can be loaded.
#pragma once

#include <cstdint>

// Whether `object_load` can load `id`: its description is there.
bool saved_object_loadable(std::int32_t id);
// Whether `object_resolve` can resolve `ref`: a reference that names no
// object resolves to none, an object's needs its description.
bool saved_reference_resolvable(std::int32_t ref);
