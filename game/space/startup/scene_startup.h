// The start of a space scene: the scene's record found in the space
// location's scene list, its ships made and aimed at the player's ship, and
// the renderer's palette, the camera, the player's AI control and the
// system-profile selector set for it.
#pragma once

#include <cstdint>

// Game function `space_mode_startup`(scene number). A scene number that no
// scene carries, also once printed and read back as text, starts nothing; a
// scene that makes no player's ship ends the game.
void space_mode_startup(std::int32_t scene);
