// The game's DOS critical-error (int 24h) handler: every disk error gets the
// fail answer, so that the DOS function that met it returns an error code to
// the game; any other critical error goes to the handler installed before.
#pragma once

#include <cstdint>

// The replaced int 24h handler: offset, then a 16-bit selector, read by the
// handler's far jump as one far pointer. The offset is 0xFFFFFFFF while the
// game's handler is not installed (its value in the data image).
inline constexpr std::uint32_t kReplacedCriticalErrorOffset = 0x559570;
inline constexpr std::uint32_t kReplacedCriticalErrorSelector = 0x559574;

// Both keep every register. Installing twice or removing twice does nothing
// the second time.
void install_critical_error_handler();
void remove_critical_error_handler();

// Entered on the frame of int 24h with the DOS critical-error registers.
void critical_error_handler();
