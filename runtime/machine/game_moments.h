// Moments of the game's own flow: the n-th entry into a registry entry,
// before the entry runs. Unlike a time, a moment comes at the same point of
// the game however fast or loaded the machine is: the tests' shots
// (MX_SHOT_AT) and scripted input (MX_CLICK, MX_KEYS, MX_MOUSE) are timed by
// them.
#pragma once

#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/registry/registry.h"

// Entry number `count` (from 1) into `entry`.
struct GameMoment {
  GameFn entry;
  int count;
  auto operator<=>(const GameMoment&) const = default;
};

// "<name>[:<n>]", n 1 when left out. None, with the fault in `error`, when
// the name is no registry entry's or n is not a whole number from 1.
std::optional<GameMoment> parse_game_moment(const std::string& text, std::string& error);

// Such moments separated by commas.
std::optional<std::vector<GameMoment>> parse_game_moments(const std::string& text,
                                                          std::string& error);

// While it lives, a watch counts the entries into the entries of its moments
// (from its start) and calls `at_moment` at each moment, before the entry
// runs. A stand-in runs in front of a watched entry (as a fake of the
// function table does) while any watch has moments of it left, and steps
// aside after the last; watches may overlap.
class GameMomentWatch {
 public:
  using Callback = std::function<void(const GameMoment& moment)>;

  GameMomentWatch(std::vector<GameMoment> moments, Callback at_moment);
  ~GameMomentWatch();
  GameMomentWatch(const GameMomentWatch&) = delete;
  GameMomentWatch& operator=(const GameMomentWatch&) = delete;

  // Counts an entry into `fn` when the watch watches it, and calls back at
  // its moments.
  void count_entry(GameFn fn);
  // Whether a moment of `fn` is still to come.
  bool awaits(GameFn fn) const;

 private:
  std::vector<GameMoment> moments_;
  Callback at_moment_;
  std::map<GameFn, int> entries_;
};
