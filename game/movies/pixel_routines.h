// The pixel routines of the movie output: each turns one decoded 4 x 4 block
// of the luma plane (and its chroma) into screen pixels of one output
// format, at full or half size. They are register routines, reached only
// through the routine table: esi = the block's first luma byte (rows 320
// bytes apart), ebp = its chroma (the U bytes at ebp and ebp + 320, the V
// bytes 160 after them), edi = the output position, rows a pitch
// (output_geometry::kPitch) apart; fs = the inverse colour map (8-bit colour),
// the first palette index in every byte of output_geometry::kFirstColourBytes
// (8-bit grey). Every register comes back as it went in.
//
// In the formulas of the routines T(x) = x >> 3 and S(x) = x >> 2; a row's
// pixels 0 and 1 take the left chroma pair, pixels 2 and 3 the right one.
// A half-size routine writes 2 x 2 pixels, each from a horizontal pair of
// luma bytes, its second row from luma row 2 (row 1 in the 15- and 16-bit
// grey routines).
#pragma once

#include <cstdint>

#include "runtime/machine/cpu_state.h"

// The routine table (game data): the guest code address of the pixel
// routine of each selector (output_geometry::kPixelRoutine).
inline constexpr std::uint32_t kPixelRoutineTable = 0x571310;

// map[T(Y) << 10 | T(U) << 5 | T(V)], one byte.
void put_block_map8(GuestCpuState& cpu);
// T(U) << 10 | T(Y) << 5 | T(V); BGR: U and V exchanged.
void put_block_rgb15(GuestCpuState& cpu);
void put_block_bgr15(GuestCpuState& cpu);
// T(U) << 11 | S(Y) << 5 | T(V); BGR: U and V exchanged.
void put_block_rgb16(GuestCpuState& cpu);
void put_block_bgr16(GuestCpuState& cpu);
// The bytes V, Y, U (RGB) or U, Y, V (BGR).
void put_block_rgb24(GuestCpuState& cpu);
void put_block_bgr24(GuestCpuState& cpu);
// The same from the mean of a pair: (T(a) + T(b)) >> 1 for the map,
// ((a >> 1) + (b >> 1)) >> 3 (15-bit) or >> 2 (16-bit), (a + b) >> 1 (24-bit).
void put_block_map8_half(GuestCpuState& cpu);
void put_block_rgb15_half(GuestCpuState& cpu);
void put_block_bgr15_half(GuestCpuState& cpu);
void put_block_rgb16_half(GuestCpuState& cpu);
void put_block_bgr16_half(GuestCpuState& cpu);
void put_block_rgb24_half(GuestCpuState& cpu);
void put_block_bgr24_half(GuestCpuState& cpu);
// first + S(Y), four pixels in one 32-bit addition; T(Y) x 1057;
// T(Y) << 11 | S(Y) << 5 | T(Y); Y in all three bytes.
void put_block_grey8(GuestCpuState& cpu);
void put_block_grey15(GuestCpuState& cpu);
void put_block_grey16(GuestCpuState& cpu);
void put_block_grey24(GuestCpuState& cpu);
// first + ((S(a) + S(b)) >> 1); ((T(a) + T(b)) >> 1) x 1057; the pair's mean
// (a + b) >> 1 as a full-size 16- or 24-bit grey pixel.
void put_block_grey8_half(GuestCpuState& cpu);
void put_block_grey15_half(GuestCpuState& cpu);
void put_block_grey16_half(GuestCpuState& cpu);
void put_block_grey24_half(GuestCpuState& cpu);
