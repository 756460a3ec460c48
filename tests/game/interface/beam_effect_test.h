// The control system's machine with the beam effect's record constructed and
// the shared framed-box handler as its control's draw handler; the sprite's
// scale, not built yet, is faked as a value the test sets.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/game/interface/control_test.h"

class BeamEffectTest : public ControlTest {
 protected:
  static constexpr std::uint32_t kPoints = kControlTestData;
  static constexpr std::uint32_t kPictures = kControlTestData + 0x1000;

  void SetUp() override;

  // Two points at kPoints and kPoints + 4; answers the first.
  static std::uint32_t poke_points(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                                   std::int16_t y2);
  // Sets the effect up between the two points.
  static void set_up_effect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  // `count` square bitmaps of one colour each (1, 2, ...), `side` pixels
  // wide, in the effect's picture table; answers their addresses.
  static std::vector<std::uint32_t> give_pictures(std::int16_t count, std::int16_t side = 8);
  static void draw(std::uint32_t flag = 0);
};

// The scale the faked `sprite_get_scale` answers.
extern std::int32_t g_beam_sprite_scale;
