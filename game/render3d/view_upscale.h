// The expansion of the half-size 3D image that detail levels 2 and above draw
// at the view's top-left to the whole view.
#pragma once

// Expands the image in place, from its last pixel backwards: each source
// pixel becomes 2 x 2 pixels, blended with its right neighbour through the
// half-blend table, and at level 2 also with the pixel below. Does nothing at
// levels 1 and below and for a buffer without rows or columns.
void upscale_3d_view();
// The routine's second entry, which continues into it.
void upscale_3d_view_entry();
