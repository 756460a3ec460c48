// The VESA BIOS Extension functions of int 10h (AH = 4Fh).
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_pointers.h"
#include "runtime/machine/log.h"
#include "runtime/machine/video_bios.h"
#include "runtime/machine/video_bios_blocks.h"
#include "runtime/machine/video_mode.h"

namespace {

constexpr std::uint16_t kVesaDone = 0x004F;
constexpr std::uint16_t kVesaFailed = 0x014F;
constexpr std::uint16_t kVesaModeBits = 0x1FF;
constexpr std::uint16_t kVesaNumberBit = 0x100;
constexpr int kLoggedDisplayStarts = 20;

void answer(std::uint16_t status) { set_low_word(g_cpu.eax, status); }

void controller_information() {
  write_vbe_controller_information(rt_es_linear(g_cpu.edi));
  answer(kVesaDone);
}

void mode_information() {
  const VesaMode* mode = find_vesa_mode(low_word(g_cpu.ecx) & kVesaModeBits);
  if (mode == nullptr) return answer(kVesaFailed);
  write_vbe_mode_information(rt_es_linear(g_cpu.edi), *mode);
  answer(kVesaDone);
}

// Bits 14 (linear buffer) and 15 (no clear) of the number are ignored. A
// number below 100h is a BIOS mode and goes through function 00h.
void set_mode() {
  const std::uint16_t number = low_word(g_cpu.ebx) & kVesaModeBits;
  if (const VesaMode* mode = find_vesa_mode(number)) {
    g_video_bios_screen.set_video_mode(mode->width, mode->height, mode->bits);
    g_video_bios.vesa_mode = number;
    answer(kVesaDone);
    rt_log_printf("video: VESA mode %03x (%dx%d)\n", number, mode->width, mode->height);
    return;
  }
  if ((number & kVesaNumberBit) != 0) return answer(kVesaFailed);
  g_cpu.eax = number;
  video_bios_set_mode(static_cast<std::uint8_t>(number));
  answer(kVesaDone);
}

void current_vesa_mode() {
  const int mode = g_video_bios.vesa_mode != 0 ? g_video_bios.vesa_mode : g_video_bios.bios_mode;
  set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(mode));
  answer(kVesaDone);
}

// The window number in BL is ignored: there is one window.
void window_control() {
  if (high_byte(g_cpu.ebx) == 0) {
    g_video_bios_screen.set_bank(low_word(g_cpu.edx));
  } else {
    set_low_word(g_cpu.edx, static_cast<std::uint16_t>(g_video.bank));
  }
  answer(kVesaDone);
}

// The scan line is never changed: the answer is the frame as it stands.
void scan_line_length() {
  rt_log_printf("vbe 4f06 bl=%x cx=%u\n", low_byte(g_cpu.ebx), low_word(g_cpu.ecx));
  const auto width = static_cast<std::uint16_t>(g_video.width);
  set_low_word(g_cpu.ebx, width);
  set_low_word(g_cpu.ecx, width);
  set_low_word(g_cpu.edx, static_cast<std::uint16_t>(g_video.height));
  answer(kVesaDone);
}

// The display start never moves; asked for it, the answer is 0, 0.
void display_start() {
  if (g_video_bios.display_start_logs < kLoggedDisplayStarts) {
    ++g_video_bios.display_start_logs;
    rt_log_printf("vbe 4f07 bl=%x cx=%u dx=%u\n", low_byte(g_cpu.ebx), low_word(g_cpu.ecx),
                  low_word(g_cpu.edx));
  }
  if (low_byte(g_cpu.ebx) == 1) {
    set_low_word(g_cpu.ecx, 0);
    set_low_word(g_cpu.edx, 0);
  }
  answer(kVesaDone);
}

void dac_width() {
  set_high_byte(g_cpu.ebx, 6);  // the DAC stays 6 bits wide
  answer(kVesaDone);
}

// Entries of blue, green, red and an unused byte; always sets, whatever BL asks.
void palette_data() {
  set_dac_registers_from_guest(low_word(g_cpu.edx), low_word(g_cpu.ecx), rt_es_linear(g_cpu.edi),
                               {4, 2, 1, 0});
  answer(kVesaDone);
}

}  // namespace

void vesa_bios_extension() {
  switch (low_byte(g_cpu.eax)) {
    case 0x00: return controller_information();
    case 0x01: return mode_information();
    case 0x02: return set_mode();
    case 0x03: return current_vesa_mode();
    case 0x05: return window_control();
    case 0x06: return scan_line_length();
    case 0x07: return display_start();
    case 0x08: return dac_width();
    case 0x09: return palette_data();
    default: return answer(kVesaFailed);  // 04h save and restore state, and 0Ah on
  }
}
