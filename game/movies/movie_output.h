// The movie output's set-up and release: the `MovieOutput` record, the plane
// buffers, the inverse colour map and brightness segments with a descriptor
// each, the first palette, the output geometry and the decoder's tables.
#pragma once

#include <cstdint>

// movie_output_open's results beside 0.
inline constexpr std::int32_t kMovieOutputNoMemory = -1;
inline constexpr std::int32_t kMovieOutputNoColours = -6;

// The fill of new plane buffers.
inline constexpr std::uint8_t kPlaneFill = 0xAB;

// Bytes per output pixel by pixel format (game data).
inline constexpr std::uint32_t kBytesPerPixelTable = 0x5876AB;

// The output geometry, written per movie for the screen output.
namespace output_geometry {
inline constexpr std::uint32_t kScreenRowSkip = 0x56D264;         // u32
inline constexpr std::uint32_t kLineSkip = 0x56D268;              // u32
inline constexpr std::uint32_t kBytesPerPixel = 0x56D26C;         // u32
inline constexpr std::uint32_t kBlockRowBytes = 0x56D270;         // u32
inline constexpr std::uint32_t kPixelRoutine = 0x56D274;          // u32
inline constexpr std::uint32_t kFirstColourBytes = 0x56D278;      // u32
inline constexpr std::uint32_t kBankRoutine = 0x56D27C;           // u32
inline constexpr std::uint32_t kBlockBytesAcross = 0x56D280;      // u32
inline constexpr std::uint32_t kPitch = 0x56D284;                 // u32
inline constexpr std::uint32_t kStagingBlockRowBytes = 0x56D288;  // u32
inline constexpr std::uint32_t kRowsPerBlock = 0x56D28C;          // u16
inline constexpr std::uint32_t kMovieRowBytes = 0x56D28E;         // u16
inline constexpr std::uint32_t kBanked = 0x56D290;                // u16
inline constexpr std::uint32_t kBlockRowSkip = 0x56D292;          // u16
inline constexpr std::uint32_t kBlocksPerRow = 0x56D294;          // byte
inline constexpr std::uint32_t kLumaRowAdvance = 0x56D25C;        // u32
inline constexpr std::uint32_t kChromaRowAdvance = 0x56D260;      // u32
}  // namespace output_geometry

std::int32_t movie_output_open(std::uint32_t header);
std::uint32_t movie_output_close();
void movie_output_release();
std::int32_t load_movie_grey_ramp(std::uint32_t first);
void set_output_geometry();
std::uint32_t movie_buffer_alloc(std::uint32_t size);
void movie_buffer_free(std::uint32_t block);
void clear_block_state_map();
