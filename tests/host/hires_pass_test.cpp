/*
 * Builds the guest memory and the fakes that tests of the high-resolution pass share. SetUp clears
 * g_hires_pass and g_game_calls and installs the counting fakes; set_up_scene then writes a
 * patterned frame with a window and camera over it. A test enters the hooks through begin_from,
 * end_from or flush_from, whose return address stands for the caller, and compares frame and
 * render target pixels. TearDown clears the fakes and the pass, so a pass left open does not reach
 * the next test.
 */
#include "tests/host/hires_pass_test.h"

#include "runtime/host/hires_pass.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/guest_memory.h"

using namespace hires;

GameCalls g_game_calls;

namespace {

constexpr std::uint32_t kScreenInfoFrame = 0x50534C;
constexpr std::uint32_t kGameDepthBuffer = 0x00400000;

void count_begin() { ++g_game_calls.begins; }
void count_end() { ++g_game_calls.ends; }
void count_flush() { ++g_game_calls.flushes; }
void count_viewport_setup() { ++g_game_calls.viewport_setups; }

}  // namespace

// A step right adds 7 and a step down adds 13, modulo 128, so a pixel fetched from a neighbouring
// place is noticed: (5, 7) gives 126 and (6, 7) gives 133 - 128 = 5.
std::uint8_t frame_pattern(int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 13) & 0x7F); }

void HiresPassTest::SetUp() {
  PresenterTest::SetUp();
  g_hires_pass = HiresPass{};
  g_game_calls = GameCalls{};
  fakes_.install(GameFn::N_hr_begin, &game_function<&count_begin>);
  fakes_.install(GameFn::N_hr_end, &game_function<&count_end>);
  fakes_.install(GameFn::N_hr_flush, &game_function<&count_flush>);
  fakes_.install(GameFn::compute_viewport, &game_function<&count_viewport_setup>);
}

void HiresPassTest::TearDown() {
  fakes_.clear();
  set_pacing_sleeper(nullptr);
  g_hires_pass = HiresPass{};
  PresenterTest::TearDown();
}

void HiresPassTest::set_up_scene(const SceneWindow& window) {
  wr32(kScreenInfoFrame, kFrame);
  for (int y = 0; y < kFrameHeight; ++y)
    for (int x = 0; x < kFrameWidth; ++x) set_frame_pixel(x, y, frame_pattern(x, y));
  // Rows are counted in frame widths, not in window.pitch, so a case with another pitch still
  // starts at its place in the frame: (10, 20) lies 20 * 640 + 10 = 12810 bytes in.
  wr32(kWindowPixels, kFrame + static_cast<std::uint32_t>(window.y0 * kFrameWidth + window.x0));
  wr32(kWindowPitch, static_cast<std::uint32_t>(window.pitch));
  wr32(kWindowWidth, static_cast<std::uint32_t>(window.width));
  wr32(kWindowHeight, static_cast<std::uint32_t>(window.height));
  wr32(kCameraLeft, 0);
  wr32(kCameraTop, 0);
  wr32(kCameraRight, static_cast<std::uint32_t>(window.width - 1));
  wr32(kCameraBottom, static_cast<std::uint32_t>(window.height - 1));
  wr32(kCameraCentreColumn, static_cast<std::uint32_t>(window.width / 2));
  wr32(kCameraCentreRow, static_cast<std::uint32_t>(window.height / 2));
  wrf64(kProjectionScales[0], 160.0);
  wrf64(kProjectionScales[1], 133.5);
  wr32(kDepthBufferAddress, kGameDepthBuffer);
}

void begin_from(std::uint32_t return_address) {
  game_call_returning_to<GameFn::rt_hook_hr_begin>(return_address);
}

void end_from(std::uint32_t return_address) {
  game_call_returning_to<GameFn::rt_hook_hr_end>(return_address);
}

void flush_from(std::uint32_t return_address) {
  game_call_returning_to<GameFn::rt_hook_hr_flush>(return_address);
}

void show_frame() {
  constexpr std::uint64_t kBytes = kFrameWidth * kFrameHeight;
  const std::vector<std::uint8_t> frame = peek_bytes(kFrame, kBytes);
  guest_copy_in(kLinearFrameBuffer, frame.data(), kBytes);
  guest_copy_in(kVgaWindow, frame.data(), kVgaWindowSize);
}

std::uint8_t frame_pixel(int x, int y) {
  return rd8(kFrame + static_cast<std::uint32_t>(y * kFrameWidth + x));
}

void set_frame_pixel(int x, int y, std::uint8_t value) {
  wr8(kFrame + static_cast<std::uint32_t>(y * kFrameWidth + x), value);
}

std::uint8_t target_pixel(int x, int y) {
  // The row step is the pitch in guest memory, which an open pass sets to the target's width, so
  // this holds only until the pass closes: at a pitch of 960, (2, 1) is byte 962.
  return rd8(kRenderTarget + static_cast<std::uint32_t>(y) * rd32(kWindowPitch) +
             static_cast<std::uint32_t>(x));
}

void set_target_pixel(int x, int y, std::uint8_t value) {
  wr8(kRenderTarget + static_cast<std::uint32_t>(y) * rd32(kWindowPitch) +
          static_cast<std::uint32_t>(x),
      value);
}
