#include "runtime/machine/entry_timer.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "runtime/platform/host_clock.h"

namespace {

// Never destroyed: a timer may end as the program's statics go.
std::map<GameFn, GameEntryTimer*>& g_timers = *new std::map<GameFn, GameEntryTimer*>;

}  // namespace

GameEntryTimer::GameEntryTimer(GameFn fn, Callback after_call, std::function<void()> before_call)
    : fn_(fn), after_call_(std::move(after_call)), before_call_(std::move(before_call)) {
  if (!g_timers.emplace(fn, this).second)
    throw std::logic_error("two timers of one registry entry");
  in_front_.emplace(fn, &stand_in);
}

GameEntryTimer::~GameEntryTimer() {
  in_front_.reset();
  g_timers.erase(fn_);
}

void GameEntryTimer::stand_in(GameFn fn) {
  GameEntryTimer& timer = *g_timers.at(fn);
  // What runs behind the stand-in is found with it stepped aside; it comes
  // back however the call ends (the game's exit unwinds through it).
  timer.in_front_.reset();
  struct BackInFront {
    GameEntryTimer& timer;
    ~BackInFront() { timer.in_front_.emplace(timer.fn_, &stand_in); }
  } back_in_front{timer};
  const HostFunction behind = game_function_entry(fn);
  if (timer.before_call_) timer.before_call_();
  const std::uint64_t start = host_clock().counter();
  behind(fn);
  timer.after_call_(start, host_clock().counter() - start);
}
