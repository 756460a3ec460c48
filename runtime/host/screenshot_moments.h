// Shots at moments of the game's own flow (MX_SHOT_AT): unlike the shots on
// a timer (MX_SHOT), each shows the same picture however fast or loaded the
// machine: `play_intro_and_run:1` catches the loading screen as the start-up
// left it, `movie_output_frame:2` a movie's first frame as its player drew it.
#pragma once

#include <string>

#include "runtime/machine/game_moments.h"

// The name of a moment's shot: "<entry name>_<n>.bmp".
std::string shot_moment_file_name(const GameMoment& moment);
