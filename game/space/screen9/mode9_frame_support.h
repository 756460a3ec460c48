// What the two loops of the mode-9 screen, its frame loop and the slider
// drag, do alike: the palette ranges that rotate on each palette step, and
// the end of a pass. Neither loop is paced by the frame flush, so a pass that
// finds the game clock where the previous pass left it rests the host for a
// millisecond after its poll; the game's timing still follows the clock.
#pragma once

#include <cstdint>

// Rotates the three animated ranges of the panel palette by one entry each.
void rotate_mode9_palette_ranges();

class Mode9PassEnd {
 public:
  // The first pass is measured against the clock at construction.
  Mode9PassEnd();
  // Polls the runtime, then rests a millisecond when the clock stood still
  // since the previous pass.
  void finish_pass();

 private:
  std::uint32_t last_clock_;
};
