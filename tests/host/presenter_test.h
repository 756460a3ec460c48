// A guest machine with a presenter whose clock and GPU side are the test's:
// the clock stands still until the test moves it, and every frame the
// presenter renders is kept for the test to look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/host/colour_conversion.h"
#include "runtime/machine/dac_palette.h"
#include "tests/support/fake_host_clock.h"
#include "tests/support/guest_machine_test.h"

struct RenderedFrame {
  std::vector<std::uint32_t> pixels;
  int width;
  int height;
  std::vector<std::uint32_t> overlay;
};

// Opens the X display (the tests run under Xvfb) for a hidden window made as
// start-up makes it, with the real GPU device, and reserves guest memory; a
// fatal failure without a display.
void open_display_for_hidden_window();

// The window made as start-up makes it, once the display is open, with the
// options file in a new folder `folder_name` (and the process id) below the
// test's temporary folder; and the palette just after, for a test suite's
// set-up.
struct StartUpWindow {
  std::filesystem::path options_folder;
  DacPalette palette;
  Palette32 palette32;
};
StartUpWindow make_start_up_window(const std::string& folder_name);

// Presents through the real GPU device, each frame pixel a block of window
// pixels: no filter, anti-aliasing, sharpening or widescreen band, the
// picture stretched over the window.
void present_unfiltered_on_the_gpu();

class PresenterTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Moves the clock on and presents.
  void present_after(std::uint64_t ms, bool force = false);

  ManualClock clock_;
  // Moves the test's clock on by a render's milliseconds: clock_, unless a
  // test runs on a clock of its own.
  static std::function<void(std::uint64_t ms)> spend_render_time_;
  static std::uint64_t render_ms_;  // how long a render takes
  static bool device_ready_;
  static std::vector<RenderedFrame> rendered_;
  static std::vector<std::uint32_t> window_pixels_;  // what the read-back gives; empty: none
};
