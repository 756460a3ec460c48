// The pixel loops of the high-resolution pass. A window pixel stands for a
// block of scale x scale pixels in the pass's large pictures; a row of the
// window is a row of blocks there, `scale` rows of `width * scale` bytes.
// Scales are 2, 3 or 4.
#pragma once

#include <cstddef>
#include <cstdint>

// Each of `width` pixels written `scale` times in a row: one row of blocks.
void widen_pixels(const std::uint8_t* pixels, std::size_t width, int scale, std::uint8_t* row);

// One window row after the pass. `blocks` is the first of the row's block
// rows, `pitch` bytes apart. The 3D pass drew into the block of pixel x when
// any of its bytes differs from before[x]: changed[x] is then 1 and the
// frame pixel takes the block's centre byte (row and column scale / 2);
// else changed[x] is 0 and the frame pixel stays. final_value[x] is the frame
// pixel afterwards.
void fold_blocks(const std::uint8_t* blocks, std::size_t pitch, int scale,
                 const std::uint8_t* before, std::size_t width, std::uint8_t* frame,
                 std::uint8_t* changed, std::uint8_t* final_value);

// One row of the overlay mask for a window row: the block of pixel x is 1
// when the pass changed it and the shown frame still holds its final value,
// else 0. `row` receives width * scale bytes. True when any block is 1.
bool mask_blocks(const std::uint8_t* changed, const std::uint8_t* final_value,
                 const std::uint8_t* shown, std::size_t width, int scale, std::uint8_t* row);
