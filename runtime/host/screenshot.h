// Diagnostic screenshots: every MX_SHOT milliseconds the next picture goes
// to shots/shot_NNNN.bmp in the current folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/machine/poll_diagnostics.h"

struct ScreenshotSchedule {
  PeriodicSwitch period{"MX_SHOT"};
  int counter = 0;
};

// The path of the shot due at `now_ms` (the folder made), or none when
// MX_SHOT is off or no shot is due yet.
std::optional<std::string> due_screenshot_path(ScreenshotSchedule& schedule,
                                               std::uint64_t now_ms);

// "shots/<name>" in the current folder, with the folder made when missing.
std::string shot_file_path(const std::string& name);

// Saves 0xAARRGGBB pixels (rows from the top) as a 32-bit BMP; false when
// the file cannot be written.
bool save_argb_bmp(const std::string& path, const std::uint32_t* pixels, int width, int height);
