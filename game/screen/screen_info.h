// `ScreenInfo`: the description of the game's 8-bit frame that the video
// start-up fills in (640 x 480 in the game's own mode).
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kScreenInfo = 0x505340;
inline constexpr std::uint32_t kScreenPitch = kScreenInfo + 0;  // bytes per row
inline constexpr std::uint32_t kScreenFrame = kScreenInfo + 12;  // guest address of the frame

// The game's own frame: 640 x 480 bytes.
inline constexpr std::uint32_t kFrameWidth = 640;
inline constexpr std::uint32_t kFrameHeight = 480;
inline constexpr std::uint32_t kFrameBytes = kFrameWidth * kFrameHeight;
