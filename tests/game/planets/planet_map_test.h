// A guest machine for the map viewer and the world module's records: the
// quarter-wave cosine table and the viewer's three constants of the game's
// data poked (K = 1, so the perspective's k is 32; the offset's factors 0.5
// and 0.25), the shell's allocation and fatal error faked (a guarded heap),
// and records and buffers laid out in a scratch area.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/game/crt/guest_scratch.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/support/guest_machine_test.h"

inline constexpr float kTestMapOffsetFactorZ = 0.5f;
inline constexpr float kTestMapOffsetFactorY = 0.25f;

// A screen point as the viewer writes it.
struct ScreenXY {
  std::int16_t x, y;
  friend bool operator==(const ScreenXY&, const ScreenXY&) = default;
};

class PlanetMapTest : public GuestMachineTest, protected GuestScratch {
 protected:
  PlanetMapTest() : GuestScratch(kScratch) {}
  void SetUp() override;

  // Fresh records holding the values.
  std::uint32_t words(const std::vector<std::uint32_t>& values);
  std::uint32_t screen_point(std::int16_t x, std::int16_t y);

  // map3d_set_view with the angles in degrees, the centre, the origin and
  // the scale.
  void set_view(std::int32_t first_angle, std::int32_t second_angle,
                const std::array<std::int32_t, 3>& centre, ScreenXY origin, std::int32_t scale);
  // map3d_project of the point, into a fresh `Point2D`.
  ScreenXY project(std::int32_t x, std::int32_t y, std::int32_t z);

  GameFunctionFakes fakes_;

 private:
  static constexpr std::uint32_t kScratch = 0x00200000;
};

ScreenXY screen_xy_at(std::uint32_t point);

// The live blocks and the overruns of the guarded heap, as the test's own
// failure messages.
void expect_heap_clean();
