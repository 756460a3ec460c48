// A guest machine for the top of the game: the real main function, start-up,
// intro, main loop and shutdown, with the real `fatal_error`, and every
// neighbour they call faked by one recorder that answers as a start-up that
// succeeds: the devices start, the space records are made, the mouse switch
// is set on a 640 x 480 frame, the CD check's path exists and the loading
// animation's does not, allocations come from a bump heap, the initial saved
// game exists, and every mode runner answers the next result word of a
// script (255, quit, once the script is empty). `exit` leaves the program by
// throwing GuestProgramExit.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/program.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/support/guest_machine_test.h"

// Guest addresses the tests use: the current location record, the fake
// heap, the loading animation's buffer and the records of the space
// start-ups.
inline constexpr std::uint32_t kLocation = 0x00700000;
inline constexpr std::uint32_t kHeapStart = 0x00800000;
inline constexpr std::uint32_t kHeapBlockBytes = 0x1000;
inline constexpr std::uint32_t kAnimationBuffer = 0x00A00000;
inline constexpr std::uint32_t kMode9Screen = 0x00B00100;
inline constexpr std::uint32_t kMode7Screen = 0x00B00200;
inline constexpr std::uint32_t kShipSystems = 0x00B00300;

// The texts the fixture lays out: the CD directory and the formats of the
// two paths made with it, and what they make.
inline constexpr const char* kCdCheckPath = "D:\\CHECK.DAT";
inline constexpr const char* kAnimationPath = "D:\\ANIM.FLG";

class GameMainTest : public GuestMachineTest {
 public:
  // Refakes a faked neighbour to answer `result`.
  void answer(GameFn function, std::uint32_t result);

 protected:
  void SetUp() override;

  // Calls a game function; the exit code when it ended the program.
  template <GameFn Function>
  static std::optional<std::uint32_t> run() {
    try {
      game_call<Function>();
    } catch (const GuestProgramExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }

  // The recorded calls of these functions, in order.
  std::vector<RecordedCall> calls_among(std::initializer_list<GameFn> functions) const;
  // The calls that follow the first call of `function` (that one not
  // included).
  std::vector<RecordedCall> calls_after(GameFn function) const;
  // The texts that `puts` printed, in order.
  const std::vector<std::string>& printed() const { return printed_; }
  // Each debug line: its format, then the values that the format names.
  const std::vector<std::vector<std::uint32_t>>& debug_lines() const { return debug_lines_; }

  // The calls of a whole shutdown; the two guarded releases when asked for.
  static std::vector<RecordedCall> shutdown_calls(bool ship_systems, bool video_configuration);

  GameCallRecorder recorder_;
  // The results that the mode runners answer, in order.
  std::deque<std::uint32_t> script_;
  // Paths that `stat` finds.
  std::set<std::string> existing_paths_{kCdCheckPath};
  // Sizes for which the fake `mem_alloc` gives 0.
  std::set<std::uint32_t> failing_allocations_;

 private:
  void fake_neighbours();
  void fake_runners();
  static unsigned arity_of(GameFn function);

  std::uint32_t heap_top_ = kHeapStart;
  std::vector<std::string> printed_;
  std::vector<std::vector<std::uint32_t>> debug_lines_;
};
