// Loading the VGA DAC, 256 colours of 6-bit red, green and blue: through its
// ports after a vertical retrace, holding the video-busy flag so that the
// mouse handler and the palette fade step keep off meanwhile, or through the
// video BIOS with the interrupt controller masked. Counts of 0 and lists of
// no packets load nothing.
#pragma once

#include <cstdint>

// The game's own palette in the data image, of which entries 128 to 143 are
// loaded by load_palette_block_128.
inline constexpr std::uint32_t kImagePalette = 0x504FF8;

// Register routine: waits until a retrace has ended and the next one begun.
// Keeps every register.
void wait_vertical_retrace();
// Register routine: esi = a 256-entry palette, bx = first index, ecx =
// count; loads entries first to first + count - 1 from palette + 3 x first.
// Keeps every register.
void dac_load_range();
// dac_load_range with the palette and the 16-bit count and first index.
void set_palette(std::uint32_t palette, std::uint32_t count, std::uint32_t first);
// Loads a list of packets after one retrace: a packet count, then per packet
// its entry count n (0 meaning 256), its first index and n triples.
void load_palette_packets(std::uint32_t list);
// Loads `count` triples from the buffer's start into the DAC from `first` on.
void load_dac_entries(std::uint32_t buffer, std::int32_t count, std::uint32_t first);
// Register routine: esi = palette, bx = first, cx = count, loaded with int
// 10h AX=1012h while every interrupt of the master controller is masked; the
// mask is cleared afterwards. Keeps every register and ds and es.
void dac_load_range_bios();
// dac_load_range_bios with the palette and the 16-bit count and first index.
void set_palette_bios(std::uint32_t palette, std::uint32_t count, std::uint32_t first);
// Loads entries 128 to 143 of the data image's palette.
void load_palette_block_128();
