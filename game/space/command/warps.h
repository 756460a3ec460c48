// The two warps of a ship, the game's functions behind the named entry
// points that the ship AI and the debug key window reach.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The jump within the battle: a departure movie and three seconds of warp
// sprites, then the ship moves ahead along its heading by a length that its
// drive systems give, and those systems are drained.
void warp_jump(std::uint32_t ship);
// The warp out of the battle into the world: only the player's ship; the
// nearer of two world destinations becomes current and the space screens end
// with the world's game mode.
void warp_to_world(std::uint32_t ship);
