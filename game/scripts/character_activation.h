// Characters (objects with ids below 16) enter and leave play in the
// current location: an active character is placed, an inactive one waits
// out of play and its placement record keeps the scene it was in. Both
// changes are committed for the saved game; other objects are left alone.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Brings the character back into the placed objects; with `animate` its
// sprite starts the sequence of getting up.
void object_activate(std::uint32_t object, std::uint32_t animate);
// Takes the character out of play; the player character's choice moves on
// when it was the one.
void object_inactivate(std::uint32_t object);
