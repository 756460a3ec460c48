// A recording fake for any game functions: every call of a faked function is
// recorded with its argument words, in the order of the calls across all of
// them, so that a test can check which neighbours a game function called, in
// what order and with what.
//
//   GameCallRecorder recorder;
//   recorder.fake(GameFn::set_palette, 3);
//   recorder.fake(GameFn::load_resource, 2, [](const RecordedCall&) { return 0x9000u; });
//   ...
//   EXPECT_EQ(recorder.calls(), (std::vector<RecordedCall>{{GameFn::set_palette, {a, b, c}}}));
//
// The fakes go when the recorder does. Recorders may live side by side; a
// function faked again, by the same recorder or a newer one, answers to the
// newest fake until that goes.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "runtime/machine/function_table.h"
#include "tests/game/support/game_function_fakes.h"

struct RecordedCall {
  GameFn function;
  std::vector<std::uint32_t> arguments;
  friend bool operator==(const RecordedCall&, const RecordedCall&) = default;
};

// "set_palette(0x60f6e8, 0x100, 0)" in test failures.
void PrintTo(const RecordedCall& call, std::ostream* out);

class GameCallRecorder {
 public:
  // What a faked function does after its call was recorded; its result goes
  // to eax. It may call game functions, or throw to leave the program.
  using Action = std::function<std::uint32_t(const RecordedCall&)>;

  GameCallRecorder() = default;
  ~GameCallRecorder();
  GameCallRecorder(const GameCallRecorder&) = delete;
  GameCallRecorder& operator=(const GameCallRecorder&) = delete;

  // Fakes `function`, recording the first `arity` argument words of each
  // call; without an action eax stays as it was.
  void fake(GameFn function, unsigned arity, Action action = {});

  const std::vector<RecordedCall>& calls() const { return calls_; }
  // The recorded calls of one function, and of any of several, in order.
  std::vector<RecordedCall> calls_of(GameFn function) const;
  std::vector<RecordedCall> calls_among(std::initializer_list<GameFn> functions) const;
  void clear() { calls_.clear(); }

 private:
  struct Fake {
    unsigned arity;
    Action action;
  };

  static std::uint32_t run_fake();

  std::map<GameFn, Fake> fakes_;
  std::vector<RecordedCall> calls_;
  // For each fake, in order, the recorder that answered for its function
  // before (or null); put back when this one goes.
  std::vector<std::pair<GameFn, GameCallRecorder*>> earlier_recorders_;
  GameFunctionFakes slots_;
};
