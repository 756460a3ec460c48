// The 8 x 8 x 8 cells of the world, 20 position units wide along each axis,
// whose index is also the index of the cell's `WorldEntry`; and times in
// hours, minutes and seconds.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// x + 8y + 64z; a sum outside the grid ends the game.
std::uint32_t grid_cell_index(std::int32_t x, std::int32_t y, std::int32_t z);
// The cell holding a position (each coordinate divided by 20 toward zero).
std::uint32_t grid_cell_at_position(std::int32_t x, std::int32_t y, std::int32_t z);
std::uint16_t mask_low_five_bits(std::uint32_t value);
std::uint32_t convert_hms_to_seconds(std::uint32_t hours, std::uint32_t minutes,
                                     std::uint32_t seconds);
// The seconds of three packed 16-bit words, in units of 498 seconds with ten
// fraction bits.
std::uint32_t scale_hms_time(std::uint32_t hours_and_minutes, std::uint32_t seconds);
// Seconds into three 16-bit words.
void split_seconds_to_hms(std::uint32_t seconds, std::uint32_t hours, std::uint32_t minutes,
                          std::uint32_t seconds_left);
