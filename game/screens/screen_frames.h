// One frame of a screen's own waiting loop: a pass of the dialog loop over
// the screen root, which updates and draws the sprite scene, the caller's
// frame routine when it has one, the flush of the frame and the waiting
// poll, which moves the game clock and the sound on and lets the host sleep
// while nothing new comes.
#pragma once

#include <cstdint>

// The dialog loop's mode of a single pass.
inline constexpr std::uint32_t kSingleDialogPass = 0;

// `frame_callback` is a guest code address called without arguments, 0 for
// none.
void run_screen_frame(std::uint32_t frame_callback = 0);
