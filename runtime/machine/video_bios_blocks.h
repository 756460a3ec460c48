// The VESA mode table and the information blocks that 4F00h and 4F01h write
// into guest memory.
#pragma once

#include <array>
#include <cstdint>

struct VesaMode {
  std::uint16_t number;
  int width;
  int height;
  int bits;  // 8, 15 (5:5:5) or 16 (5:6:5), as the presenter takes it
};

inline constexpr std::array<VesaMode, 10> kVesaModes{{
    {0x100, 640, 400, 8},
    {0x101, 640, 480, 8},
    {0x103, 800, 600, 8},
    {0x105, 1024, 768, 8},
    {0x10D, 320, 200, 15},
    {0x10E, 320, 200, 16},
    {0x110, 640, 480, 15},
    {0x111, 640, 480, 16},
    {0x113, 800, 600, 15},
    {0x114, 800, 600, 16},
}};

// The table entry of `number`, or null.
const VesaMode* find_vesa_mode(std::uint16_t number);

// 4F00h: the controller information block (VBE 1.2 layout, 256 bytes) at
// `address`, and the OEM text and the mode list it points at, which stand at
// fixed guest addresses.
void write_vbe_controller_information(std::uint32_t address);
// 4F01h: the mode information block (256 bytes) of `mode` at `address`.
void write_vbe_mode_information(std::uint32_t address, const VesaMode& mode);
