// The hidden debug window of the space screens: armed by the code-word
// matcher, it shows a one-line panel and takes the next key as one of six
// debug commands on the player's or the selected ship; it closes after the
// command or once its deadline has passed.
#pragma once

#include <cstdint>

// One step with the key the space command handler has just read.
void debug_key_window_step(std::uint32_t key);
