// The mode-0 hub screen: its run from set-up to tear-down, the controls and
// scene object sprites it builds, and the release of what it keeps between
// runs, which the main loop, the saved-game load and shutdown call too.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Builds the screen's controls under `root`: the key handler, the eleven
// hot spots, the four picture buttons, the speaker sprite (made once, shown
// again later), the three log rows and the text panel.
void mode0_controls_build(std::uint32_t root);
// Makes the scene object sprites that do not exist yet, links them with
// their objects, starts their first sequence and shows them; then one
// dialog pass.
void mode0_scene_sprites_show();
// Runs the screen until a handler ends it; answers the next mode word.
// Results 2 and 0x102 run the conversation screen (0x102 with the pending
// request) for the chosen object, whose result is answered instead. A
// non-zero `open_view` opens the view at once; a non-zero `object` is acted
// on before the screen's loop starts.
std::uint32_t mode0_screen_run(std::int16_t open_view, std::int32_t object);
// Level 1 deletes the kept sprites and detaches their objects; any other
// level hides them, and level 0 also drops the interface's saved
// backgrounds. Every level releases the sound of the travel step.
void mode0_screen_release(std::int16_t level);
