// A guest machine for the library's timer: the screen layer's machine (flat
// selectors, a fake host clock and the poll), the run-time library's data
// selector noted, the handler not hooked and its private stack in place.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/game/screen/screen_test.h"

class SosTimerTest : public ScreenTest {
 protected:
  void SetUp() override;

  // The top of the handler's private stack, well away from the test's own.
  static constexpr std::uint32_t kPrivateStackTop = 0x00600000;
  // Where the tests' event handles are stored.
  static constexpr std::uint32_t kHandleOut = 0x00500000;

  // Registers a far callback at `rate` through the map; the result, and the
  // handle in `handle` on success.
  static std::uint32_t register_event(std::uint32_t rate, std::uint32_t callback,
                                      std::uint32_t* handle = nullptr);
  static std::uint32_t register_event(std::uint32_t rate, GameFn callback,
                                      std::uint32_t* handle = nullptr);
  // The whole event table and the handler's state, for "nothing changed".
  static std::vector<std::uint8_t> timer_state();
};
