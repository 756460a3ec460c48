// Host time spent in the calls of a registry entry. While a timer lives, a
// stand-in runs in front of its entry (as a fake of the function table
// does), steps aside while the entry runs, so that a call within the call
// goes untimed, and tells the timer the start and the time of each call in
// host counter ticks, and, when asked, that a call begins. One timer per
// entry at a time; a moments' watch of the same entry may run beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "game/registry/registry.h"
#include "runtime/machine/function_table.h"

class GameEntryTimer {
 public:
  using Callback = std::function<void(std::uint64_t start, std::uint64_t ticks)>;

  GameEntryTimer(GameFn fn, Callback after_call, std::function<void()> before_call = {});
  ~GameEntryTimer();
  GameEntryTimer(const GameEntryTimer&) = delete;
  GameEntryTimer& operator=(const GameEntryTimer&) = delete;

 private:
  static void stand_in(GameFn fn);

  GameFn fn_;
  Callback after_call_;
  std::function<void()> before_call_;
  std::optional<ScopedGameFunction> in_front_;
};
