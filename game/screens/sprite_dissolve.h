// The sprite dissolve scene: an effect animation over a group of sprites of
// the current picture, then each sprite's picture built up or broken down
// through seven levels of a random 4 by 4 dither while a sound plays.
#pragma once

#include <cstdint>

// Game function (arguments as the guest sees them): `sprites` is the guest
// address of `count` `Sprite` pointers; with `direction` 0 (low byte) the
// sprites are shown for the scene, hidden under the effect and built up,
// with 1 left as they are and broken down; `frame_callback` (0 for none) is
// called without arguments after every pass of the dialog loop; the low byte
// of `effect_kind`, signed, chooses the effect sprite and sounds. Every
// sprite shown when the scene started ends in its sequence of that time,
// restarted.
void sprite_scene_screen_run(std::uint32_t sprites, std::int32_t count, std::uint32_t direction,
                             std::uint32_t frame_callback, std::uint32_t effect_kind);
