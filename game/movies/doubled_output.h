// The doubled movie output of the banked VESA screens: every pixel of a 320
// x 200 frame becomes two screen pixels side by side and every movie row two
// screen rows, from a chosen first screen row. A bank table, built once per
// movie, says how many movie rows fit into each 64 KB bank and how many
// 32-bit words of a row cut by a bank end still lie in it; the frame output
// routine chosen for the movie writes a frame by it, moving the VESA window
// (int 10h, 4F05h) from bank to bank.
#pragma once

#include <cstdint>

#include "runtime/machine/cpu_state.h"

namespace doubled_output {
inline constexpr std::uint32_t kRoutine = 0x559578;         // u32: the chosen frame output routine
inline constexpr std::uint32_t kFrameBuffer = 0x55957C;     // u32
inline constexpr std::uint32_t kStagingRow = 0x559580;      // u32
inline constexpr std::uint32_t kFirstPixel = 0x559584;      // u32: window address
inline constexpr std::uint32_t kFirstBank = 0x559588;       // u16, in window granularity units
inline constexpr std::uint32_t kNextBank = 0x55958A;        // u16
inline constexpr std::uint32_t kBankStep = 0x55958C;        // u16: granularity units per 64 KB
inline constexpr std::uint32_t kBankTable = 0x55958E;       // u16 pairs {rows, words}, then 0xFFFF
inline constexpr std::uint32_t kBankTableWords = 33;
inline constexpr std::uint16_t kBankTableEnd = 0xFFFF;
// The staging row behind an 8-bit and a hi-colour frame buffer.
inline constexpr std::uint32_t kStagingAfter8 = 0x10000;
inline constexpr std::uint32_t kStagingAfter16 = 0x20000;
}  // namespace doubled_output

// eax = the first screen row, ebx = the signed bit count (8, another
// positive count, -8, another negative count for screen rows of 640, 1280,
// 1024 and 2048 bytes): the first bank, the first pixel's window address
// and the bank table. Every register is kept.
void build_movie_bank_table(GuestCpuState& cpu);

// The frame output routines: no inputs but the state above; every register
// is kept. The two that split rows cut a row at a bank end through the
// staging row; the pitched two do not read the words of a pair and move on
// to the next bank after each pair's rows.
void output_movie_frame_8(GuestCpuState& cpu);
void output_movie_frame_8_pitched(GuestCpuState& cpu);
void output_movie_frame_16(GuestCpuState& cpu);
void output_movie_frame_16_pitched(GuestCpuState& cpu);
