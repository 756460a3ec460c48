// The banked VESA driver behind the video driver table: VESA mode 101h
// (640x480, 256 colours) shown through the 64 KB VGA window at 0xA0000,
// banks switched with the VESA window function. All are register routines
// that change exactly the registers named.
#pragma once

#include <cstdint>

// Set-up slot: allocates the driver's DOS block, asks the VESA BIOS for its
// controller and mode 101h information through DPMI real-mode calls, chooses
// the write and read windows and builds the row tables. Carry clear with eax
// = 640 and edx = 480, or carry set on any failure (a DOS block allocated
// before it stays allocated).
void vesa_setup();
// Shut-down slot: frees the DOS block; the carry of the DPMI call.
void vesa_shutdown();
// Set-mode slot: sets mode 101h and selects bank 0; carry set when the BIOS
// refused the mode.
void vesa_set_mode();
// Select-bank slot: edx = bank, selected through the write window and
// recorded as the current bank.
void vesa_select_bank();
// Records the write window's bank as the BIOS reports it.
void vesa_read_bank();

// The linear address of the driver's DOS block, which receives the VBE
// controller and mode information.
std::uint32_t vesa_dos_block();
// Runs real-mode int 10h through DPMI 0300h on the driver's call structure,
// with es loaded from ds; true when DPMI succeeded.
bool run_real_mode_video_bios();
