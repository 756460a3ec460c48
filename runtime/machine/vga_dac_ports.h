// The VGA DAC's ports: 3C7h and 3C8h select the palette entry to read or to
// write, 3C9h moves one colour component (red, green, blue) at a time. One
// component counter serves reading and writing alike.
#pragma once

#include <cstdint>

void dac_select_read_entry(std::uint8_t index);
void dac_select_write_entry(std::uint8_t index);

// The third component written sets the entry and moves to the next one.
void dac_write_component(std::uint8_t value);

// After blue, reading moves to the next entry (255 wraps to 0).
std::uint8_t dac_read_component();
