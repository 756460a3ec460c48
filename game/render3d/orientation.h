// Game functions of the 3D maths between angles and orientation matrices.
//
// Rotations in engine axes, row vectors, c and s the cosine and sine:
// heading h about y turns the forward axis (0, 0, 1) toward +x, pitch p
// about x turns it toward -y (up the screen), roll r about z turns the x axis
// toward +y. A camera-type matrix has the viewer's axes (right, down the
// screen, forward) as its columns, so that (point - viewer) x matrix gives
// view coordinates.
#pragma once

#include <cstdint>

// out = Rz(r) x Rx(p) x Ry(h); row 2 is the object's forward axis.
void matrix_from_angles(std::int32_t h, std::int32_t p, std::int32_t r, std::uint32_t out);
// out = the transpose of `matrix_from_angles`(h, p, r): a camera-type matrix.
void inverse_matrix_from_angles(std::int32_t h, std::int32_t p, std::int32_t r,
                                std::uint32_t out);
// The heading, pitch and roll of a camera-type matrix, each truncated toward
// zero. For a matrix of `inverse_matrix_from_angles`(h, p, r) with p strictly
// between -4096 and 4096 they are h and r (in -8192..8192) and -p.
void matrix_to_angles(std::uint32_t m, std::uint32_t out_h, std::uint32_t out_p,
                      std::uint32_t out_r);
// The camera-type matrix whose third column is `forward` (copied unchanged)
// and whose second column is the part of `vertical` at right angles to it,
// normalised; both columns are zero when `vertical` is parallel to `forward`.
void matrix_from_forward_up(std::uint32_t forward, std::uint32_t vertical, std::uint32_t out);
// The camera-type matrix that looks along `dir` (not zero) without roll.
void matrix_look_along(std::uint32_t dir, std::uint32_t out);
