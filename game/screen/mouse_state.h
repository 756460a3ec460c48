// MouseState: the mouse globals that the game's mouse event handler keeps and
// the dialog loop, the input routines and the screens read, at fixed guest
// addresses inside the locked video data (32 bits each unless noted).
#pragma once

#include <cstdint>

// Mouse units per pixel of the game's positions.
inline constexpr std::uint32_t kUnitsPerPixel = 8;

// Where the cursor is drawn: the position the game reads.
inline constexpr std::uint32_t kCursorX = 0x558384;
inline constexpr std::uint32_t kCursorY = 0x558388;
// The position of the driver's last event, in pixels.
inline constexpr std::uint32_t kLastEventX = 0x55838C;
inline constexpr std::uint32_t kLastEventY = 0x558390;
// OR of the button bits held.
inline constexpr std::uint32_t kButtonsHeld = 0x558394;
// 1 when the handler could not move the drawn cursor; the flush completes it.
inline constexpr std::uint32_t kCursorMovePending = 0x55839C;
// Game-clock times of the last left-button press and of the one before it.
inline constexpr std::uint32_t kLastLeftPressTime = 0x5583A0;
inline constexpr std::uint32_t kPreviousLeftPressTime = 0x5583A4;

// The cursor shape, written by the shape routines: full width and height in
// pixels, the hot spot within it (sign-extended) and the guest address of
// width x height 16-bit cursor pixels, row by row (low byte an AND mask, high
// byte an XOR value).
inline constexpr std::uint32_t kCursorShapeWidth = 0x5583A8;
inline constexpr std::uint32_t kCursorShapeHeight = 0x5583AC;
inline constexpr std::uint32_t kCursorHotSpotX = 0x5583B0;
inline constexpr std::uint32_t kCursorHotSpotY = 0x5583B4;
inline constexpr std::uint32_t kCursorShapePixels = 0x5583B8;

// 1 << the mouse IRQ that the driver reports, when it reports one.
inline constexpr std::uint32_t kMouseIrqMask = 0x5583BC;
// 0 while the cursor is shown.
inline constexpr std::uint32_t kCursorHideCount = 0x5583C0;
// The button bits from the data image (left 1, right 2): the mask in buttons
// held, the driver's button number plus one, and a quarter of the offset of
// the button's time slots.
inline constexpr std::uint32_t kLeftButtonBit = 0x5583C4;
inline constexpr std::uint32_t kRightButtonBit = 0x5583C8;
// 16-bit driver button numbers of the last button pressed and released.
inline constexpr std::uint32_t kLastPressedButton = 0x5583CC;
inline constexpr std::uint32_t kLastReleasedButton = 0x5583CE;
// Time of the last press of any button; + 4 x bit: of the button with that
// bit. The same for releases.
inline constexpr std::uint32_t kPressTimes = 0x5583D0;
inline constexpr std::uint32_t kReleaseTimes = 0x5583DC;
// The data image's own cursor shape: 512 bytes of pixels.
inline constexpr std::uint32_t kImageCursorPixels = 0x5583E8;
