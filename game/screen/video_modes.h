// The video modes of movie output: mode 13h or one of seven VESA modes, and
// the game's own mode afterwards.
#pragma once

#include <array>
#include <cstdint>

// The table of the data image that set_video_mode continues through: eight
// guest code addresses, index 0 to 7.
inline constexpr std::uint32_t kVideoModeCases = 0x5594EC;
// Where the cases continue, in the order of the table.
inline constexpr std::array<std::uint32_t, 8> kVideoModeCaseAddresses = {
    0x43432F, 0x43433F, 0x434345, 0x43434B, 0x434351, 0x434357, 0x43435D, 0x434363};

// Sets the mode of index 0 to 7 (13h, then VESA 101h, 10Dh, 110h, 10Eh, 111h,
// 10Fh and 112h). Answers 320 for mode 13h, a VESA mode's bytes per scan
// line, or 0 after falling back to mode 13h because the BIOS refused the mode
// or its information. A table entry that is none of the cases continues
// through the jump dispatcher. Keeps ebp, ebx and edi.
std::uint32_t set_video_mode(std::uint32_t index);
// Sets the driver's mode again; the driver's answer is not examined.
void restore_video_mode();
