// The party screen's control tree: the root's handlers, the upper area with
// the four slot press areas, the lower panel with the view switch, the pool
// rows, buttons, scene control and chosen-item strip, and the standing and
// door sprites; and the view switch, which shows the slider sprites and
// starts the slide towards the destination (view 1) or lets the panel draw
// its lists (view 0).
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
void mode1_build_controls(std::uint32_t root);
// The press handler of the two switch controls: the entry's caller value is
// the view; `control` 0 is the runner's own call, which plays no click.
// Answers -2.
std::int32_t mode1_switch_view(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
