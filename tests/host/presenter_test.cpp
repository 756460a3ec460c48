/*
 * Puts a test's own clock and GPU side under the presenter and returns the host's global state to
 * its defaults around each test. SetUp clears the globals, then installs the clock and a table of
 * fakes; each frame rendered is copied into rendered_ and moves the clock on by render_ms_.
 * TearDown takes both out again. The free functions serve tests that use a real hidden window and
 * the real device instead.
 */
#include "tests/host/presenter_test.h"

#include <SDL.h>

#include <unistd.h>

#include <cstdlib>

#include "runtime/host/host_options.h"
#include "runtime/host/presenter.h"
#include "runtime/host/presenter_gpu.h"
#include "runtime/host/presenter_state.h"
#include "runtime/host/video_state.h"
#include "runtime/host/widescreen.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/guest_memory.h"

std::function<void(std::uint64_t)> PresenterTest::spend_render_time_;
std::uint64_t PresenterTest::render_ms_ = 0;
bool PresenterTest::device_ready_ = true;
std::vector<RenderedFrame> PresenterTest::rendered_;
std::vector<std::uint32_t> PresenterTest::window_pixels_;

namespace {

constexpr int kReadBackWidth = 4;  // of the window the fake reads back

bool fake_create_device(SDL_Window*) { return true; }
void fake_create_post_shaders() {}

}  // namespace

void open_display_for_hidden_window() {
  // Must precede SDL_Init, which would otherwise take the driver named there, even one without a
  // display.
  unsetenv("SDL_VIDEODRIVER");
  setenv("MX_HIDDEN", "1", 1);
  // A failed ASSERT returns from this function only, so a caller has to check for a fatal failure
  // itself before going on.
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError() << " (needs an X display)";
  ASSERT_TRUE(guest_memory_reserve());
}

StartUpWindow make_start_up_window(const std::string& folder_name) {
  StartUpWindow start;
  // The process id keeps test processes that run at once out of each other's options file.
  start.options_folder = std::filesystem::path(::testing::TempDir()) /
                         (folder_name + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(start.options_folder);
  rt_load_options(start.options_folder.string());
  rt_create_window_and_device();
  start.palette = g_dac_palette;
  start.palette32 = g_video_frame.palette32;
  return start;
}

void present_unfiltered_on_the_gpu() {
  set_presenter_gpu(nullptr);
  g_host_options.filter = 0;
  g_host_options.fxaa = 0;
  g_host_options.sharpen = 0;
  g_host_options.aspect = 1;
  g_host_options.widescreen = 0;
}

void PresenterTest::SetUp() {
  GuestMachineTest::SetUp();
  g_video = VideoMode{};
  g_video_frame = VideoFrame{};
  g_presenter = PresenterState{};
  g_dac_palette = DacPalette{};
  g_widescreen = WidescreenState{};
  g_host_options = HostOptions{};
  device_ready_ = true;
  rendered_.clear();
  window_pixels_.clear();
  set_host_clock(&clock_);
  // Holds the address of this fixture's clock_, so TearDown has to clear it before the fixture is
  // gone.
  spend_render_time_ = [clock = &clock_](std::uint64_t ms) { clock->now_ms += ms; };
  render_ms_ = 0;

  // Built once, at the first SetUp, and used by the later tests too: the lambdas therefore capture
  // nothing and read the static members at each call.
  static const PresenterGpu fake{
      &fake_create_device, &fake_create_post_shaders, [] { return device_ready_; },
      [](const std::uint32_t* frame, int width, int height, const std::uint32_t* overlay,
         int overlay_width, int overlay_height) {
        const auto end = [](const std::uint32_t* pixels, int w, int h) {
          return pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        };
        RenderedFrame shown{{frame, end(frame, width, height)}, width, height, {}};
        if (overlay != nullptr)
          shown.overlay.assign(overlay, end(overlay, overlay_width, overlay_height));
        rendered_.push_back(std::move(shown));
        // Spent inside the render call, so the presenter finds the clock later when it returns, as
        // after a slow real render.
        spend_render_time_(render_ms_);
      },
      [](std::vector<std::uint32_t>& pixels, int& width, int& height) {
        if (window_pixels_.empty()) return false;
        pixels = window_pixels_;
        width = kReadBackWidth;
        // Whole rows only: 12 pixels read back as 4 by 3, and a remainder below 4 would be left
        // out of the height.
        height = static_cast<int>(window_pixels_.size()) / kReadBackWidth;
        return true;
      }};
  set_presenter_gpu(&fake);
}

void PresenterTest::TearDown() {
  set_presenter_gpu(nullptr);
  set_host_clock(nullptr);
  spend_render_time_ = nullptr;
  g_presenter = PresenterState{};  // with any watch of MX_SHOT_AT
  g_video = VideoMode{};
  g_video_frame = VideoFrame{};
  GuestMachineTest::TearDown();
}

void PresenterTest::present_after(std::uint64_t ms, bool force) {
  // The clock moves first, so the present already sees the time as passed.
  clock_.now_ms += ms;
  rt_present_frame(force);
}
