// The small vertical bar gauge: a level against a critical mark, both in
// percent, drawn as one 5 x 50 picture straight into the frame.
#pragma once

#include <cstdint>

// Game function: draws the gauge with its top left corner at (x, y), without
// clipping, and marks its rectangle dirty. A value below 0 shows an empty
// bar, one above 100 a full bar.
void draw_gauge_bar(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t mark);
