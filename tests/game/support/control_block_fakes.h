// Controls and push buttons faked as made in their callers' blocks, for
// screens whose control tree a test does not run: `create_control` and
// `create_button` answer the block they were given and are recorded with all
// their arguments, and `destroy_control` answers its control after freeing
// the blocks of the children made under it, as the control tree frees them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tests/game/support/game_call_recorder.h"

class ControlBlockFakes {
 public:
  ControlBlockFakes();

  // The calls, oldest first: seven words of `create_control`, ten of
  // `create_button`, one of `destroy_control`.
  std::vector<RecordedCall> controls() const { return recorder_.calls_of(GameFn::create_control); }
  std::vector<RecordedCall> buttons() const { return recorder_.calls_of(GameFn::create_button); }
  std::vector<RecordedCall> destroyed() const {
    return recorder_.calls_of(GameFn::destroy_control);
  }

 private:
  GameCallRecorder recorder_;
  std::map<std::uint32_t, std::vector<std::uint32_t>> children_;
};
