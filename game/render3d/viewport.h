// Game functions that lay out the view: its rectangle inside the window, the
// detail level, the drawing-buffer fields derived from them, and the
// projection. Every change of the rectangle or the level goes through these
// setters, so the derived fields always belong to the current rectangle,
// level and window.
#pragma once

#include <cstdint>

// The rectangle and centre as fractions of the window (each product
// truncated), then `compute_viewport` and `compute_projection`(fov).
void set_view_rect_relative(float x1f, float y1f, float x2f, float y2f, float cxf, float cyf,
                            std::int32_t fov);
// The rectangle in pixels, clamped to the window and put in order, and the
// centre as given; then `compute_viewport` (the projection stays).
void set_view_rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                   std::int32_t cx, std::int32_t cy);
// The detail level, then `compute_viewport` and `compute_projection` with the
// camera's field of view.
void set_render_detail(std::int32_t level);
// Rounds the view to a width of a multiple of 16 and a height of a multiple
// of 4 (a smaller view becomes empty: its last column or row one before its
// first) and derives the buffer fields from the rectangle, the centre, the
// window and the detail level alone. The high-resolution pass of the runtime
// calls it through the guest-to-host map after it rescales the view.
void compute_viewport();
// The field of view, the focal scales and the four side-plane slopes.
void compute_projection(std::int32_t fov);
