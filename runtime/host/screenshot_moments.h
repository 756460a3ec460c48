// Shots at moments of the game's own flow (MX_SHOT_AT): the n-th entry into a
// registry entry, before the entry runs. Unlike the shots on a timer
// (MX_SHOT), each shows the same picture however fast or loaded the machine:
// `play_intro_and_run:1` catches the loading screen as the start-up left it,
// `movie_output_frame:2` a movie's first frame as its player drew it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/registry/registry.h"
#include "runtime/machine/function_table.h"

// Entry number `count` (from 1) into `entry`.
struct ShotMoment {
  GameFn entry;
  int count;
};

// "<name>[:<n>]" moments separated by commas, n 1 when left out. None, with
// the fault in `error`, when a name is no registry entry's or a count is not
// a whole number from 1.
std::optional<std::vector<ShotMoment>> parse_shot_moments(const std::string& text,
                                                          std::string& error);

// The name of a moment's shot: "<entry name>_<n>.bmp".
std::string shot_moment_file_name(const ShotMoment& moment);

// While it lives, a watch runs in front of each moment's entry (as a fake of
// the function table does) and counts its entries; at a moment it calls
// `shoot` before the entry runs. After an entry's last moment it leaves the
// entry alone. One watch at a time.
class ShotMomentWatch {
 public:
  using Shooter = void (*)(const ShotMoment& moment);

  ShotMomentWatch(std::vector<ShotMoment> moments, Shooter shoot);
  ~ShotMomentWatch();
  ShotMomentWatch(const ShotMomentWatch&) = delete;
  ShotMomentWatch& operator=(const ShotMomentWatch&) = delete;

  // Counts an entry into `fn`, shoots at its moments and runs what the watch
  // stands in front of.
  void enter(GameFn fn);

 private:
  struct Watched {
    int entries = 0;
    std::optional<ScopedGameFunction> in_front;
  };

  std::vector<ShotMoment> moments_;
  Shooter shoot_;
  std::map<GameFn, Watched> watched_;
};
