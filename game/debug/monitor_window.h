// `MonitorWindow`: a text window of the debug monitor (88 bytes). Only the
// fields that code outside the monitor reads are named here.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kMonitorWindowActive = 52;     // i32: the top-most window
inline constexpr std::uint32_t kMonitorWindowMinimized = 60;  // byte
