/*
 * Keeps the 64 KB VGA window as a working copy of one bank of the linear frame buffer. What the
 * game writes to the window reaches the buffer only when sync_vga_window_to_bank copies it back,
 * as a bank switch does first.
 */
#include "runtime/machine/video_mode.h"

#include <cstring>

VideoMode g_video;

namespace {

std::uint32_t bank_address(int bank) {
  return kLinearFrameBuffer + static_cast<std::uint32_t>(bank) * kVgaWindowSize;
}

}  // namespace

void sync_vga_window_to_bank() {
  std::memcpy(guest_ptr(bank_address(g_video.bank)), guest_ptr(kVgaWindow), kVgaWindowSize);
}

void set_adapter_video_mode(int width, int height, int bits) {
  g_video.bank = 0;
  g_video.width = width;
  g_video.height = height;
  g_video.bits = bits;
  // The window is cleared too, or the next sync would copy old pixels into the cleared buffer.
  guest_zero_range(kLinearFrameBuffer, kLinearFrameBufferSize);
  guest_zero_range(kVgaWindow, kVgaWindowSize);
}

void rt_vesa_set_bank(int bank) {
  if (bank < 0 || bank >= kVesaBankCount || bank == g_video.bank) return;
  // Must come before the window is overwritten and while g_video.bank still names the old bank.
  sync_vga_window_to_bank();
  std::memcpy(guest_ptr(kVgaWindow), guest_ptr(bank_address(bank)), kVgaWindowSize);
  g_video.bank = bank;
}
