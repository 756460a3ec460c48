// The panel test bench for the click routines of the panels: the screen
// layer, the click sounds, the display slots and the debug print are
// recorded fakes, and `screen_calls` gives their calls with exactly the
// arguments each takes. The routines of the panels themselves stay real.
#pragma once

#include <cstdint>
#include <vector>

#include "game/space/scene/panel_records.h"
#include "tests/game/space/panel_test.h"

class PanelClickTest : public PanelTest {
 protected:
  // `get_sound_volume` answers it.
  static constexpr std::uint32_t kVolume = 77;
  // Bitmaps as the faked drawing sees them.
  static constexpr std::uint32_t kOffBitmap = 0x0F0F;
  static constexpr std::uint32_t kOnBitmap = 0x0A0A;
  // A clock far beyond the first 15 s of play, where item times of 0 are
  // unbelievable.
  static constexpr std::uint32_t kLateClock = 50000;

  void SetUp() override;

  // The calls of the faked neighbours, oldest first.
  std::vector<RecordedCall> screen_calls() const;

  // `sound_is_playing` answers 1 for this sound, 0 for any other.
  std::uint32_t sounding_ = 0;
};
