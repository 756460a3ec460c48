// An object's presence on the screen: its sprite (or, without one, an
// invisible hotspot control), its membership in the current location's
// object lists and its periodic timer, brought in line with its record.
#pragma once

#include <cstdint>

// Objects stand on the sprite scene of the location screen; their hotspot
// controls are children of the screen root.
inline constexpr std::uint32_t kObjectSpriteBytes = 184;
// A sprite's scale that draws it at full size.
inline constexpr std::int32_t kFullScale = 256;

// Game functions (arguments and results as the guest sees them).

// Makes the object's sprite or hotspot control, the location's lists and the
// timed list agree with the object's flags, scene and fields. The result is
// what the timed-list step leaves: -1 for an untimed object, the object's
// node in the timed list, the object itself for a period of 0, or what the
// removal from the timed list gives (0 when it was not there, else the
// list's new head).
std::uint32_t object_setup_sprite(std::uint32_t object);
// 1 in al when the object's flag word shares a bit with `mask`; the upper
// bytes of eax are those of the flag word.
std::uint32_t object_has_flags(std::uint32_t object, std::uint32_t mask);

// Native helpers of the object world.

// True when `object_has_flags` finds the carried flag.
bool object_is_carried(std::uint32_t object);
// Deletes the object's sprite (state 1) or destroys its hotspot control
// (state 0) and gives the memory back; any other state frees nothing. The
// object is left with neither (+232 0, state -1). Nothing happens without
// one.
void drop_object_sprite(std::uint32_t object);
// The scale of the walk area under the object's foot point, which also
// stores the area's number in the object; full scale outside every area.
std::int32_t walk_area_scale(std::uint32_t object);
// True when the object has a companion whose counter byte is above its
// limit byte, both signed.
bool companion_past_limit(std::uint32_t object);
// The object's sprite when it stands on the scene as one (not as a hotspot
// control), else 0.
std::uint32_t object_scene_sprite(std::uint32_t object);
