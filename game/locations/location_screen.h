// The location screen's runner: it builds the screen's controls and state,
// optionally plays the location's entry scene, runs the screen in passes of
// the dialog loop until a handler or the location record ends it, and tears
// everything down again.
#pragma once

#include <cstdint>

// The resource name of the panel pictures bundle, a text of the game's data.
inline constexpr std::uint32_t kLocationPanelBundleName = 0x4F44BB;
// The entry scene shows at most this many of the placed objects' sprites.
inline constexpr std::uint32_t kEntrySceneSprites = 4;
// The request kind of a pending action that asks an object to walk to a point.
inline constexpr std::uint8_t kWalkToPointRequest = 4;

// Runs the screen; answers the last result of the dialog loop. `play_entry`
// not 0: the location's entry scene and its music are played first.
std::uint32_t run_location_screen(std::uint32_t play_entry);
