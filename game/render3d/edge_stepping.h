// The edge advances and the left-edge routines: the 3D engine's side of the
// span protocol. A span routine calls the edge advance named in the span
// state at the end of every row; the advance moves both edges of the triangle
// down one row and calls the mode's left-edge routine, which moves the light,
// fog and texture values of the left edge with it. All work on the
// `EdgeRecord` and are reached through guest code addresses.
#pragma once

#include <cstdint>

// Edge advances: 1 when the next row is ready, 0 when the triangle is done.
// "Right" when M lies right of the long edge (the left edge is the long edge
// all the way down), "left" when the left edge turns at M. The depth variants
// also move the depth of the left edge.
std::uint32_t advance_edges_right();
std::uint32_t advance_edges_left();
std::uint32_t advance_edges_right_depth();
std::uint32_t advance_edges_left_depth();

// Left-edge step routines (one row down the current edge) and turn routines
// (the left edge takes M's values and the second part's steps), one pair per
// attribute set: l light, f fog, t texture.
void step_left_edge_lft();
void step_left_edge_lt();
void step_left_edge_ft();
void step_left_edge_t();
void step_left_edge_lf();
void step_left_edge_l();
void step_left_edge_none();
void turn_left_edge_lft();
void turn_left_edge_lt();
void turn_left_edge_ft();
void turn_left_edge_t();
void turn_left_edge_lf();
void turn_left_edge_l();
void turn_left_edge_none();
