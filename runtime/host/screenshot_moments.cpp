#include "runtime/host/screenshot_moments.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "runtime/machine/log.h"

namespace {

ShotMomentWatch* g_watch = nullptr;

void watched_entry(GameFn self) { g_watch->enter(self); }

std::optional<GameFn> registry_entry_named(const std::string& name) {
  for (std::size_t index = 0; index < kGameFunctionCount; ++index)
    if (name == kGameFunctions[index].name) return static_cast<GameFn>(index);
  return std::nullopt;
}

std::optional<int> count_from(const std::string& text) {
  int count = 0;
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, count);
  if (fault != std::errc() || stop != end || count < 1) return std::nullopt;
  return count;
}

}  // namespace

std::optional<std::vector<ShotMoment>> parse_shot_moments(const std::string& text,
                                                          std::string& error) {
  std::vector<ShotMoment> moments;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, comma - start);
    start = comma + 1;
    const std::size_t colon = item.find(':');
    const std::string name = item.substr(0, colon);
    const std::optional<GameFn> entry = registry_entry_named(name);
    if (!entry) {
      error = "no registry entry is named '" + name + "'";
      return std::nullopt;
    }
    const std::optional<int> count =
        colon == std::string::npos ? 1 : count_from(item.substr(colon + 1));
    if (!count) {
      error = "'" + item + "' does not count entries from 1";
      return std::nullopt;
    }
    moments.push_back({*entry, *count});
  }
  return moments;
}

std::string shot_moment_file_name(const ShotMoment& moment) {
  return std::string(game_function_info(moment.entry).name) + "_" + std::to_string(moment.count) +
         ".bmp";
}

ShotMomentWatch::ShotMomentWatch(std::vector<ShotMoment> moments, Shooter shoot)
    : moments_(std::move(moments)), shoot_(shoot) {
  if (g_watch != nullptr) rt_fatal("screenshots: a second watch of moments");
  g_watch = this;
  for (const ShotMoment& moment : moments_) {
    Watched& watched = watched_[moment.entry];
    if (!watched.in_front) watched.in_front.emplace(moment.entry, &watched_entry);
  }
}

ShotMomentWatch::~ShotMomentWatch() {
  watched_.clear();
  g_watch = nullptr;
}

void ShotMomentWatch::enter(GameFn fn) {
  Watched& watched = watched_.at(fn);
  ++watched.entries;
  bool moments_left = false;
  for (const ShotMoment& moment : moments_) {
    if (moment.entry != fn) continue;
    if (moment.count == watched.entries) shoot_(moment);
    moments_left = moments_left || moment.count > watched.entries;
  }
  // What runs behind the watch (the bound function, or a test's fake) is
  // found with the watch stepped aside; the watch comes back while moments
  // of the entry are left.
  watched.in_front.reset();
  const HostFunction behind = game_function_entry(fn);
  if (moments_left) watched.in_front.emplace(fn, &watched_entry);
  behind(fn);
}
