// A ship leaving the space scene: out of the ShipList and freed with
// everything its creation and the scene's start attached to it. When no
// opponent is left the fight ends and the player's ship comes to rest.
#pragma once

#include <cstdint>

// Game function `ship_remove_from_scene`(ship). A null ship does nothing; a
// ship that is not in the list only has its message panel unmuted.
void ship_remove_from_scene(std::uint32_t ship);
