// What the presenter keeps between presents.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/host/frame_rate.h"
#include "runtime/host/screenshot.h"
#include "runtime/host/screenshot_moments.h"
#include "runtime/host/shown_picture.h"

// Diagnostic switches, read at the first present.
struct PresenterSwitches {
  bool log_fps = false;                      // MX_FPS
  std::optional<std::uint32_t> shot_memory;  // MX_SHOTMEM: show guest memory from here
  bool shot_window = false;                  // MX_SHOTOUT: shots of the window as shown
};

// The last 8-bit frame presented, for the high-resolution pass.
struct PresentedFrame {
  const std::uint8_t* source = nullptr;
  int width = 0;
  int height = 0;
};

struct PresenterState {
  std::uint64_t next_present_ms = 0;  // when an unforced present may draw again
  PresentTally drawn;  // the presents that drew so far
  std::optional<PresenterSwitches> switches;
  FrameRateCounter frame_rate;
  ScreenshotSchedule shots;
  std::unique_ptr<GameMomentWatch> moment_watch;  // MX_SHOT_AT
  std::vector<std::uint8_t> memory_view;  // the MX_SHOTMEM bytes
  std::vector<std::uint32_t> overlay;     // grows only
  PresentedFrame last_frame;
  ShownPicture shown;  // what the window shows
};

extern PresenterState g_presenter;
