// Making one scene of the current location the visible one.
#pragma once

#include <cstdint>

// The game's table of action kinds for scenes' entry actions: 4-byte
// entries whose low byte is the kind.
inline constexpr std::uint32_t kEntryActionKinds = 0x5683D0;

// Game functions (arguments and results as the guest sees them).

// Takes the previous scene's objects out, enters the location when its
// scene list is not the loaded one, loads and places the objects of scene
// `scene`, restores its saved attributes, queues its entry action and
// selects its text entries. `force` re-enters the loaded location, reloads
// the walk areas, leaves the placed objects where they are and queues no
// entry action. With no location entered it only takes the previous scene
// and the accompanying objects out and releases the location's resources.
void location_setup_scene(std::int32_t scene, std::uint8_t force);
