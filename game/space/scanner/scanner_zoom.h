// The two zoom commands of the scanner: the cube doubles or halves, the
// grid lines move apart or together, the tracks start afresh and the space
// camera steps its distance. Panel buttons and the space commands reach
// them by address; they use no argument.
#pragma once

// Game functions: no arguments used, no result. Zooming out stops at a
// grid spacing of 4 or less, zooming in at 64 or more.
void scanner_zoom_out();
void scanner_zoom_in();
