// A guest machine for the object world: the game's allocation is the shell
// heap fake, the debug print and the fatal error are the shell service fakes,
// the lists and their node pool are the real ones, and a test may replace any
// neighbour by a fake that records its calls.
#pragma once

#include <cstdint>
#include <vector>

#include "game/binding/function_table.h"
#include "game/shell/assertion_end.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/guest_machine_test.h"

// One call of a faked neighbour: its first six argument words as the guest
// stack held them (words past the caller's arguments are whatever lay above
// them).
using NeighbourCall = RecordedCall;

class WorldTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces `function` until the end of the test by a fake that records its
  // calls and answers `result` in eax.
  void fake_neighbour(GameFn function, std::uint32_t result = 0);
  // The recorded calls of `function`, oldest first.
  std::vector<NeighbourCall> calls_of(GameFn function) const;

  // The data words of a `ListNode` chain, from its head on.
  static std::vector<std::uint32_t> list_data(std::uint32_t head);

  // Puts formats at the two format addresses of `assertion` so that the fake
  // debug print records the values that its lines print.
  static void arm_assertion(const AssertionFailure& assertion);
  // The game ended in exactly `assertion`: its two debug lines with their
  // values, then `fatal_error` with exit code 0 and its message.
  static void expect_assertion(const AssertionFailure& assertion);

 private:
  GameFunctionFakes fakes_;
  GameCallRecorder neighbours_;
};
