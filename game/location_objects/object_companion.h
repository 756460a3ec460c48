// An object's `ObjectCompanion`, made from its object script resource: a
// header of counter values and up to three script sections.
#pragma once

#include <cstdint>

// Game function: a new companion of object `id`; all zero when the object
// has no script resource. A script resource is archive data, read within its
// end like a description.
std::uint32_t object_companion_load(std::uint32_t id);
