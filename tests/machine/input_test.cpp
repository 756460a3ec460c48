/*
 * SDL is started and stopped around each test, and the helpers drain the queues that pumping
 * fills, so a second call reports only what came later.
 */
#include "tests/machine/input_test.h"

#include "runtime/host/event_pump.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/mouse_driver.h"

void InputTest::SetUp() {
  InterruptTest::SetUp();
  // SDL picks its driver during initialisation, so the variable must be set first.
  set_env("SDL_VIDEODRIVER", "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  hook_scan_code_handler(kKeyboardVector, "kbd");
  video_width_ = g_video.width;
  video_height_ = g_video.height;
  fullscreen_ = g_host_options.fullscreen;
}

void InputTest::TearDown() {
  g_video.width = video_width_;
  g_video.height = video_height_;
  g_host_options.fullscreen = fullscreen_;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  InterruptTest::TearDown();
}

void InputTest::pump_at(std::uint64_t ms) {
  clock_.milliseconds_ = ms;
  rt_pump_events();
}

std::vector<std::string> InputTest::delivered_scan_codes() {
  // Dropping older records leaves just the codes delivered by this call.
  g_events.clear();
  deliver_keyboard_interrupts(nullptr);
  return g_events;
}

std::vector<std::uint16_t> InputTest::queued_keys() {
  std::vector<std::uint16_t> keys;
  // Passing false makes an empty queue answer 0 instead of waiting, which ends the loop.
  for (std::uint16_t key = 0; rt_read_key(key, false) != 0;) keys.push_back(key);
  return keys;
}

std::pair<std::int16_t, std::int16_t> InputTest::read_mickeys() {
  g_cpu.eax = 0x000B;
  rt_int33_mouse();
  // The counts are signed 16-bit values: 0xFFFF in CX means -1.
  return {static_cast<std::int16_t>(g_cpu.ecx), static_cast<std::int16_t>(g_cpu.edx)};
}
