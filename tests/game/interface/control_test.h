// A guest machine for the control system: the video side started over the
// tests' frame, the case tables of the game's data that the dispatch and the
// dialog loop read, a guarded heap whose released blocks are filled with a
// pattern, the dialog loop's neighbours faked, and the screen root made by
// its initialiser. Handler routines that a test writes are bound at guest
// addresses of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tests/game/screen/screen_test.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/support/video_fixture.h"

// Where tests keep bitmaps and records of their own.
inline constexpr std::uint32_t kControlTestData = 0x00600000;

// What the control system's machine adds to a started screen machine whose
// guarded heap fakes are in place, for fixtures over another base: the video
// side over the tests' frame, the drawing image, the service and dialog-loop
// fakes installed into `fakes`, the case tables and the screen root.
void start_control_machine(GameFunctionFakes& fakes);

class ControlTest : public ScreenTest {
 protected:
  static constexpr std::uint32_t kFrame = VideoFixture::kFrame;

  using Routine =
      std::function<std::int32_t(std::uint32_t control, std::uint32_t entry, std::uint32_t event)>;

  void SetUp() override;
  void TearDown() override;

 public:
  // The control table's entries in order.
  static std::vector<std::uint32_t> table();

 protected:
  // A control from the heap (`bytes` long) created under `parent`.
  static std::uint32_t make_control(std::uint32_t parent, std::int32_t x0, std::int32_t y0,
                                    std::int32_t x1, std::int32_t y1, std::uint32_t keep = 0,
                                    std::uint32_t bytes = 56);
  // Adds an entry; answers its id.
  static std::uint32_t add_entry(std::uint32_t control, std::uint8_t kind, std::uint32_t routine,
                                 std::uint32_t value = 0);
  // One redraw pass; its result word, which starts at `start`.
  static std::int32_t redraw(std::int32_t start = -1);

  // Binds `body` at a guest address of its own, for this test; answers it.
  std::uint32_t routine(Routine body);

  GameFunctionFakes fakes_;
  VideoFixture video_;

 private:
  std::vector<std::unique_ptr<class ScopedGameFunction>> routines_;
};
