#include "runtime/machine/game_moments.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "runtime/machine/function_table.h"

namespace {

// Never destroyed: a watch may end as the program's statics go.
std::vector<GameMomentWatch*>& g_watches = *new std::vector<GameMomentWatch*>;
std::map<GameFn, std::optional<ScopedGameFunction>>& g_stand_ins =
    *new std::map<GameFn, std::optional<ScopedGameFunction>>;

// The stand-ins leave the function table at exit, before the table's own
// statics go.
void leave_the_table_at_exit() {
  // The static makes the registration happen once, however many watches are constructed.
  static const bool registered = std::atexit([] { g_stand_ins.clear(); }) == 0;
  static_cast<void>(registered);
}

std::optional<GameFn> registry_entry_named(const std::string& name) {
  for (std::size_t index = 0; index < kGameFunctionCount; ++index)
    if (name == kGameFunctions[index].name) return static_cast<GameFn>(index);
  return std::nullopt;
}

// The whole text must be a number: "3" gives 3, while "", "3x", "0", "-1" and a value too large
// for int give none.
std::optional<int> count_from(const std::string& text) {
  int count = 0;
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, count);
  if (fault != std::errc() || stop != end || count < 1) return std::nullopt;
  return count;
}

bool awaited(GameFn fn) {
  return std::any_of(g_watches.begin(), g_watches.end(),
                     [fn](const GameMomentWatch* watch) { return watch->awaits(fn); });
}

// The size is read again on each pass, so a watch started by a callback joins the list in time to
// count this same entry.
void stand_in(GameFn fn) {
  // By index: a callback may start a watch.
  for (std::size_t i = 0; i < g_watches.size(); ++i) g_watches[i]->count_entry(fn);
  // What runs behind the stand-in (the bound function, or a test's fake) is
  // found with it stepped aside; it comes back while moments are awaited.
  std::optional<ScopedGameFunction>& in_front = g_stand_ins[fn];
  // Without this step the lookup below would find stand_in itself and the call at the end would
  // recurse without end.
  in_front.reset();
  const HostFunction behind = game_function_entry(fn);
  if (awaited(fn)) in_front.emplace(fn, &stand_in);
  behind(fn);
}

}  // namespace

// Only the first colon splits the text: "name" counts 1, "name:3" counts 3, and "name:1:2" fails
// because "1:2" is not wholly a number.
std::optional<GameMoment> parse_game_moment(const std::string& text, std::string& error) {
  const std::size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  const std::optional<GameFn> entry = registry_entry_named(name);
  if (!entry) {
    error = "no registry entry is named '" + name + "'";
    return std::nullopt;
  }
  const std::optional<int> count =
      colon == std::string::npos ? 1 : count_from(text.substr(colon + 1));
  if (!count) {
    error = "'" + text + "' does not count entries from 1";
    return std::nullopt;
  }
  return GameMoment{*entry, *count};
}

std::optional<std::vector<GameMoment>> parse_game_moments(const std::string& text,
                                                          std::string& error) {
  std::vector<GameMoment> moments;
  // The bound includes text.size(), so an empty text or a trailing comma still yields one empty
  // piece for parse_game_moment to judge. For "a,b:2" the start goes 0, 2, 6 and the loop ends.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::optional<GameMoment> moment =
        parse_game_moment(text.substr(start, comma - start), error);
    if (!moment) return std::nullopt;
    moments.push_back(*moment);
    start = comma + 1;
  }
  return moments;
}

GameMomentWatch::GameMomentWatch(std::vector<GameMoment> moments, Callback at_moment)
    : moments_(std::move(moments)), at_moment_(std::move(at_moment)) {
  leave_the_table_at_exit();
  g_watches.push_back(this);
  for (const GameMoment& moment : moments_) {
    // Moments of the same function share one counter, since emplace leaves an existing one alone.
    entries_.emplace(moment.entry, 0);
    std::optional<ScopedGameFunction>& in_front = g_stand_ins[moment.entry];
    if (!in_front) in_front.emplace(moment.entry, &stand_in);
  }
}

GameMomentWatch::~GameMomentWatch() {
  // The watch leaves the list first, so that awaited below asks only the others.
  std::erase(g_watches, this);
  for (const auto& [fn, entries] : entries_)
    if (!awaited(fn) && g_stand_ins.contains(fn)) g_stand_ins[fn].reset();
}

void GameMomentWatch::count_entry(GameFn fn) {
  const auto counted = entries_.find(fn);
  if (counted == entries_.end()) return;
  // The count goes up before the comparison, so the first entry matches a count of 1. A moment
  // listed twice calls back twice.
  const int entries = ++counted->second;
  for (const GameMoment& moment : moments_)
    if (moment.entry == fn && moment.count == entries) at_moment_(moment);
}

// Strictly greater, as a moment equal to the count has already come: with counts 2 and 5, this
// turns false at the fifth entry.
bool GameMomentWatch::awaits(GameFn fn) const {
  const auto counted = entries_.find(fn);
  if (counted == entries_.end()) return false;
  return std::any_of(moments_.begin(), moments_.end(), [&](const GameMoment& moment) {
    return moment.entry == fn && moment.count > counted->second;
  });
}
