// The system view: the sun of the current place (and its companion) with its
// class and tenths value, the row of its bodies with their satellites, bases
// and strips, a marker under the current place and the globe of its body or
// the picture of its base.
#pragma once

// Game function.
void world_draw_system_view();
