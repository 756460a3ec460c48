// Two small routines of the movie player's frame output: the call through the
// frame output routine that the movie set-up chose, and the reset of the
// output pointer. The movie set-up writes the output state they read.
#pragma once

#include <cstdint>

// The guest code address of the chosen frame output routine, and the output
// base address.
inline constexpr std::uint32_t kFrameOutputRoutine = 0x559578;
inline constexpr std::uint32_t kMovieOutputBase = 0x55957C;

// Calls the frame output routine through the guest-to-host map: the caller's
// registers reach it and its registers come back, untouched both ways.
void call_frame_output_routine();

// edi = the output base with ZF set when edi was the VGA window 0xA0000,
// else the output base + 20000h with ZF clear.
void reset_output_pointer();
