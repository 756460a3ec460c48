// A guest machine for the object world: the game's allocation is the shell
// heap fake, the debug print and the fatal error are the shell service fakes,
// resources are the blobs of the resource blob fakes, the lists and their
// node pool are the real ones, and a test may replace any neighbour by a fake
// that records its calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string_view>
#include <vector>

#include "runtime/machine/function_table.h"
#include "game/shell/assertion_end.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/program.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/guest_machine_test.h"

// Puts formats at the two format addresses of `assertion` so that the fake
// debug print records the values that its lines print.
void arm_assertion(const AssertionFailure& assertion);
// The game ended in exactly `assertion`: its two debug lines with their
// values, then `fatal_error` with exit code 0 and its message.
void expect_assertion(const AssertionFailure& assertion);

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
  // The same with an action that gives the result (and may do what the
  // neighbour promises).
  void fake_neighbour(GameFn function, GameCallRecorder::Action action);
  // The recorded calls of `function`, oldest first.
  std::vector<NeighbourCall> calls_of(GameFn function) const;
  // The recorded calls of every faked neighbour, oldest first, and of any of
  // several.
  const std::vector<NeighbourCall>& neighbour_calls() const { return neighbours_.calls(); }
  std::vector<NeighbourCall> calls_among(std::initializer_list<GameFn> functions) const {
    return neighbours_.calls_among(functions);
  }
  // Forgets the recorded calls; the fakes stay.
  void clear_neighbour_calls() { neighbours_.clear(); }

  // The data words of a `ListNode` chain, from its head on, and its nodes.
  static std::vector<std::uint32_t> list_data(std::uint32_t head);
  static std::vector<std::uint32_t> list_nodes(std::uint32_t head);
  // The node pool has `node` handed out (its block's tag says in use).
  static bool node_in_use(std::uint32_t node);

  // Something read behind a resource of the blob fakes since the test began.
  bool read_past_a_resource() const;

  // How the parses of damaged resources ended.
  struct ParseEnds {
    int parsed = 0, documented = 0, malformed = 0;
  };
  // Runs `parse` and counts how it ended: it came back, or the game ended
  // with one fatal error that is either documented (exit code 0 and a message
  // of `documented`) or names the resource malformed (exit code 1 and
  // `malformed_message`); any other end fails the test.
  template <typename Parse>
  static void count_end(Parse parse, const std::set<std::uint32_t>& documented,
                        std::string_view malformed_message, ParseEnds& ends) {
    g_service_fakes = {};
    const std::uint32_t esp = g_cpu.esp;
    try {
      parse();
      ++ends.parsed;
    } catch (const GuestProgramExit&) {
      g_cpu.esp = esp;
      count_game_end(documented, malformed_message, ends);
    }
  }

 private:
  static void count_game_end(const std::set<std::uint32_t>& documented,
                             std::string_view malformed_message, ParseEnds& ends);

  GameFunctionFakes fakes_;
  GameCallRecorder neighbours_;
};
