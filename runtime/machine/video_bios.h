// int 10h: the video BIOS and its VESA extension. Only mode 13h and the VESA
// modes of the table produce a picture; every other mode shows none.
#pragma once

#include <cstdint>

struct VideoBiosState {
  int bios_mode = 3;           // set by function 00h, 7 bits
  int vesa_mode = 0;           // set by 4F02h, 9 bits; 0 when none
  int display_start_logs = 0;  // 4F07h calls logged so far
};

extern VideoBiosState g_video_bios;

// What a mode set and a bank switch do: the adapter's own (video_mode.h) until
// the host puts the presenter's mode set in place. Tests put stand-ins of
// their own here.
struct VideoBiosScreen {
  void (*set_video_mode)(int width, int height, int bits);
  void (*set_bank)(int bank);
};

extern VideoBiosScreen g_video_bios_screen;

// Answers the int 10h in the guest registers; registers not named by the
// function keep their values.
void rt_int10_video_bios();

// Function 00h: sets BIOS mode `mode` (the no-clear bit 80h is ignored).
void video_bios_set_mode(std::uint8_t mode);

// Functions 4F00h to 4F09h and the refusal of the ones above.
void vesa_bios_extension();

// Where red, green and blue stand in each entry of a guest colour table.
struct DacTableLayout {
  std::uint32_t entry_bytes;
  std::uint32_t red, green, blue;
};

// Sets `count` DAC registers from `first` on (wrapping at 256) from the
// guest table at `address`.
void set_dac_registers_from_guest(unsigned first, unsigned count, std::uint32_t address,
                                  DacTableLayout layout);
