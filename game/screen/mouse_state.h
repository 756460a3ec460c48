// MouseState: the mouse globals that the game's mouse event handler keeps, at
// fixed guest addresses inside the locked video data (32 bits each).
#pragma once

#include <cstdint>

// Where the cursor is drawn: the position the game reads.
inline constexpr std::uint32_t kCursorX = 0x558384;
inline constexpr std::uint32_t kCursorY = 0x558388;
// The position of the driver's last event.
inline constexpr std::uint32_t kLastEventX = 0x55838C;
inline constexpr std::uint32_t kLastEventY = 0x558390;
// 1 when the handler could not move the drawn cursor; the flush completes it.
inline constexpr std::uint32_t kCursorMovePending = 0x55839C;
// The cursor shape's full width in pixels.
inline constexpr std::uint32_t kCursorShapeWidth = 0x5583A8;
// 0 while the cursor is shown.
inline constexpr std::uint32_t kCursorHideCount = 0x5583C0;
