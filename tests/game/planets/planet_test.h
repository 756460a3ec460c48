// A guest machine for the planet views: the game's allocation is the shell
// heap fake, the debug print and the fatal error are the shell service fakes,
// the library's rand, srand and memset are the real ones unless a test
// records them, and a view record stands at kTestView. The class table, the
// palette table and the constants of the game's data read as zero until the
// test pokes them.
#pragma once

#include <cstdint>
#include <vector>

#include "game/planets/planet_view.h"
#include "game/planets/surface_state.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/map_viewer_data.h"
#include "tests/support/guest_machine_test.h"

// One colour as hue, saturation and value, as a class entry gives it.
struct ClassColour {
  std::uint16_t hue;
  std::uint8_t saturation, value;
};

class PlanetTest : public GuestMachineTest {
 public:
  static constexpr std::uint32_t kTestView = 0x00200000;

 protected:
  void SetUp() override;
  void TearDown() override;

  static PlanetView view() { return PlanetView(kTestView); }
  static void set_identity(std::int16_t high, std::int16_t mid, std::int16_t low);
  // The view and the generator's copies at 256 x 168, as the generator sets
  // them before its passes, with `work_map` as the work map.
  static void set_generated_extent(std::uint32_t work_map);
  // The class entry that the seed `seed` selects, given a palette code, a
  // letter and its two colours.
  static PlanetClass poke_class(std::int32_t seed, std::int16_t palette_code, char letter,
                                ClassColour first = {}, ClassColour second = {});
  // The view's 128 colours, R, G, B each.
  static std::vector<std::uint8_t> colours();
  // The surface's pixels, row by row.
  static std::vector<std::uint8_t> surface();

  // Records the calls of rand, each answered by the library's own generator.
  void count_draws();
  std::size_t draws() const { return recorder_.calls_of(GameFn::rand).size(); }

  GameFunctionFakes fakes_;
  GameCallRecorder recorder_;
};

