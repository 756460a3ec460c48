// The replacements at four diagnostic points of the space scenes. With
// MX_CAMLOG set, the camera's routine is followed by one log record per frame:
// where the camera looks from, the ship it shows and that ship's target, and
// the first eight ships. With MX_MSGLOG set, the texts of the message panels
// and the two warp steps of a ship are logged before the game's own function
// runs. Without them nothing is logged.
#pragma once

#include <cstdint>
#include <optional>

void rt_hook_dbg_camera();
void rt_hook_dbg_msg();
void rt_hook_dbg_warp();
void rt_hook_dbg_warp2();

// A camera record is written for the first this many frames of a run.
inline constexpr std::uint32_t kCameraRecordBudget = 4001;

struct DiagnosticEntryState {
  // The two switches, read from the environment at their first use.
  std::optional<bool> camera_log;   // MX_CAMLOG
  std::optional<bool> message_log;  // MX_MSGLOG
  std::uint32_t camera_records = 0;
};

extern DiagnosticEntryState g_diagnostic_entries;
