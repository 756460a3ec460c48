/*
 * Sets up guest memory and the runtime's global video state for drawing tests, then reads the
 * results back. Mode and bank changes go through int 10h with their arguments in g_cpu, as guest
 * code would make them. The read-back functions therefore save the registers first and restore
 * them last, and video_bytes also puts back the bank it found.
 */
#include "tests/support/video_fixture.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/screen/blit_state.h"
#include "game/screen/draw_state.h"
#include "game/screen/frame_globals.h"
#include "game/screen/video_modes.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/software_interrupt.h"
#include "runtime/machine/video_bios.h"
#include "tools/synthetic_install/image_tables.h"

namespace {

constexpr std::uint32_t kBankBytes = 0x10000;  // the runtime's window granularity
constexpr std::uint16_t kVesaSetMode = 0x4F02;
constexpr std::uint16_t kVesaWindowControl = 0x4F05;
constexpr std::uint16_t kSelectWindowA = 0x0000;
constexpr std::uint16_t kQueryWindowA = 0x0100;

void reset_runtime_video() {
  g_video = VideoMode{};
  g_video_frame = VideoFrame{};
  g_video_bios = VideoBiosState{};
  g_dac_palette = DacPalette{};
}

// Changes only the low words of EAX, EBX and EDX before the call and restores nothing, so callers
// must save g_cpu. The returned DX is the bank when `bx` asks for a query; for a selection it is
// of no use.
std::uint16_t window_control(std::uint16_t bx, std::uint16_t bank) {
  set_low_word(g_cpu.eax, kVesaWindowControl);
  set_low_word(g_cpu.ebx, bx);
  set_low_word(g_cpu.edx, bank);
  rt_software_interrupt(0x10, 0);
  return low_word(g_cpu.edx);
}

}  // namespace

VideoFixture::VideoFixture() { reset_runtime_video(); }

VideoFixture::~VideoFixture() { reset_runtime_video(); }

void VideoFixture::poke_video_image() {
  wr32(kScreenFrame, kFrame);
  poke_video_driver_tables();
}

void VideoFixture::poke_drawing_image() {
  // The clip limits are inclusive, hence 639 and 479.
  constexpr auto kRight = static_cast<std::int16_t>(kWidth - 1);
  constexpr auto kBottom = static_cast<std::int16_t>(kHeight - 1);
  constexpr BlitClip blit_clip;
  blit_clip.x_min().set(0);
  blit_clip.y_min().set(0);
  blit_clip.x_max().set(kRight);
  blit_clip.y_max().set(kBottom);
  blit_clip.key_colour().set(13);
  constexpr DrawState draw_state;
  draw_state.clip_x_min().set(0);
  draw_state.clip_y_min().set(0);
  draw_state.clip_x_max().set(kRight);
  draw_state.clip_y_max().set(kBottom);
  draw_state.dash_on().set(1);
  draw_state.dash_off().set(1);
  draw_state.colour().set(0);
}

void VideoFixture::describe_frame(std::uint32_t height) {
  wr32(kScreenPitch, kWidth);
  wr32(kScreenHeight, height);
  wr32(kScreenSize, kWidth * height);
  wr32(kScreenFrame, kFrame);
  // Stops at the table's capacity, so a taller frame cannot write past it. Row 2 starts at kFrame
  // + 1280.
  for (std::uint32_t row = 0; row < std::min(height, kFrameTableRows); ++row)
    wr32(kRowStartTable + 4 * row, kFrame + row * kWidth);
}

bool VideoFixture::start() {
  poke_video_image();
  // The game's function returns 0 for success.
  return game_call<GameFn::video_startup>() == 0;
}

void VideoFixture::set_vesa_mode(std::uint16_t mode) {
  set_low_word(g_cpu.eax, kVesaSetMode);
  set_low_word(g_cpu.ebx, mode);
  rt_software_interrupt(0x10, 0);
}

std::vector<std::uint8_t> VideoFixture::video_bytes(std::uint32_t offset, std::uint32_t count) {
  const GuestCpuState caller = g_cpu;
  const std::uint16_t visible = visible_bank();
  std::vector<std::uint8_t> bytes(count);
  // Each pass copies up to the end of one bank at most. Screen row 102 starts at byte 65280, so
  // its first 256 bytes come from bank 0 and the other 384 from the start of bank 1.
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t at = offset + done;
    const std::uint32_t in_bank = at % kBankBytes;
    const std::uint32_t length = std::min(count - done, kBankBytes - in_bank);
    window_control(kSelectWindowA, static_cast<std::uint16_t>(at / kBankBytes));
    guest_copy_out(bytes.data() + done, kVgaWindow + in_bank, length);
    done += length;
  }
  // The bank goes back before the registers, because selecting it overwrites them.
  window_control(kSelectWindowA, visible);
  restore_cpu_state_keeping_x87(caller);
  return bytes;
}

std::uint16_t VideoFixture::visible_bank() {
  const GuestCpuState caller = g_cpu;
  const std::uint16_t bank = window_control(kQueryWindowA, 0);
  restore_cpu_state_keeping_x87(caller);
  return bank;
}

std::vector<std::uint8_t> VideoFixture::video_row(std::uint32_t y) {
  return video_bytes(y * kWidth, kWidth);
}

// Reads the frame directly from guest memory, so neither the bank nor the registers are involved;
// it shows what was drawn, whether or not it was flushed to video memory.
std::vector<std::uint8_t> VideoFixture::frame_row(std::uint32_t y) {
  std::vector<std::uint8_t> bytes(kWidth);
  guest_copy_out(bytes.data(), kFrame + y * kWidth, kWidth);
  return bytes;
}
