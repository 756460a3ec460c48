/*
 * Prepares the guest machine for map viewer tests and wraps the viewer's calls, so that a test
 * passes and receives plain C++ values. Arguments that the game takes by address are first written
 * to scratch buffers, and results are read back from guest memory. The heap check at the end
 * relies on the fakes that SetUp installs.
 */
#include "tests/game/planets/planet_map_test.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/map_viewer_data.h"
#include "tests/game/support/shell_heap_fakes.h"

void PlanetMapTest::SetUp() {
  GuestMachineTest::SetUp();
  poke_map_viewer_data(1.0f, kTestMapOffsetFactorZ, kTestMapOffsetFactorY);
  install_shell_fakes(fakes_);
  // With guards on, a write past the end of a block is reported by overrun_heap_blocks, which
  // expect_heap_clean looks at.
  reset_shell_heap_fakes(/*guarded=*/true);
}

std::uint32_t PlanetMapTest::words(const std::vector<std::uint32_t>& values) {
  const std::uint32_t address = guest_buffer(static_cast<std::uint32_t>(4 * values.size()));
  poke_words(address, values);
  return address;
}

std::uint32_t PlanetMapTest::screen_point(std::int16_t x, std::int16_t y) {
  const std::uint32_t point = guest_buffer(4);
  wr16(point, static_cast<std::uint16_t>(x));
  wr16(point + 2, static_cast<std::uint16_t>(y));
  return point;
}

void PlanetMapTest::set_view(std::int32_t first_angle, std::int32_t second_angle,
                             const std::array<std::int32_t, 3>& centre, ScreenXY origin,
                             std::int32_t scale) {
  const std::uint32_t centre_words =
      words({static_cast<std::uint32_t>(centre[0]), static_cast<std::uint32_t>(centre[1]),
             static_cast<std::uint32_t>(centre[2])});
  game_call<GameFn::map3d_set_view>(first_angle, second_angle, centre_words,
                                    screen_point(origin.x, origin.y), scale);
}

ScreenXY PlanetMapTest::project(std::int32_t x, std::int32_t y, std::int32_t z) {
  const std::uint32_t out = guest_buffer(4);
  game_call<GameFn::map3d_project>(x, y, z, out);
  return screen_xy_at(out);
}

ScreenXY screen_xy_at(std::uint32_t point) {
  // The words are read unsigned; the cast restores the sign, so 0xFFFF becomes -1.
  return {static_cast<std::int16_t>(rd16(point)), static_cast<std::int16_t>(rd16(point + 2))};
}

// Call this after the code under test has released its blocks, since one that is still live counts
// as a failure. The checks do not stop the test, so one run can report several kinds of fault.
void expect_heap_clean() {
  EXPECT_TRUE(live_heap_blocks().empty()) << live_heap_blocks().size() << " blocks left";
  EXPECT_TRUE(overrun_heap_blocks().empty()) << overrun_heap_blocks().size() << " overruns";
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
}
