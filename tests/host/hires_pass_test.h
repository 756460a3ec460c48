// A space scene for the high-resolution pass: the game's 640 x 480 frame with
// a pattern, its 3D window and camera, fakes of the game's own pass start,
// end and flush and of its viewport set-up that count their calls, and the
// presenter's fixture with its clock.
#pragma once

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/host/hires_pass_state.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/host/presenter_test.h"

// The game's frame, where the 3D window lies.
inline constexpr std::uint32_t kFrame = 0x00200000;
// Return addresses of callers in the space frame loop (its entry and its last
// byte) and of callers outside it.
inline constexpr std::uint32_t kSpaceLoopEntry = 0x4827C4;
inline constexpr std::uint32_t kSpaceLoopLast = 0x482CA0;
inline constexpr std::uint32_t kAfterSpaceLoop = 0x482CA1;
inline constexpr std::uint32_t kBeforeSpaceLoop = 0x4827C3;

struct SceneWindow {
  int x0;
  int y0;
  int width;
  int height;
  std::int32_t pitch = 640;
};

// The frame's own pixel at (x, y): below 128, so that what a test's 3D pass
// draws (128 and above) never equals it.
std::uint8_t frame_pattern(int x, int y);

// How often the fakes of the game's own functions ran.
struct GameCalls {
  int begins = 0;
  int ends = 0;
  int flushes = 0;
  int viewport_setups = 0;
};
extern GameCalls g_game_calls;

// The game's calls of the three entries, returning to `return_address`.
void begin_from(std::uint32_t return_address);
void end_from(std::uint32_t return_address);
void flush_from(std::uint32_t return_address);

// Video memory as the game's flush leaves it for a 640 x 480 mode: the
// frame in the linear frame buffer and its first bank in the VGA window.
void show_frame();

std::uint8_t frame_pixel(int x, int y);
void set_frame_pixel(int x, int y, std::uint8_t value);
// The pixel at (x, y) of the open pass's render target.
std::uint8_t target_pixel(int x, int y);
void set_target_pixel(int x, int y, std::uint8_t value);

class HiresPassTest : public PresenterTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The frame filled with the pattern and the window and camera set over it
  // as the space scene sets them: bounds 0 to size - 1, centre at half.
  static void set_up_scene(const SceneWindow& window);

  GameFunctionFakes fakes_;
};
