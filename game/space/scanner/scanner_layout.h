// The two layouts of the mode-7 screen: the wide 3D band across the top, or
// the small 3D view in the upper right with the full-screen backdrop picture
// and the scanner, whose two panel elements are clickable only then.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Flips the layout (the element's item is not used) and asks for a full
// redraw; switching on draws the backdrop, the cleared panel area and the
// current view's panel at once.
void mode7_toggle_scanner_layout(std::uint32_t item);
// Loads the named backdrop resource: palette entries 0 to 127 from its
// first bytes, then the whole frame from its 640 x 480 pixels. A missing or
// short backdrop ends the game naming it, before anything is copied.
void space_draw_backdrop(std::uint32_t name);
