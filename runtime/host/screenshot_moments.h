// Shots at moments of the game's own flow (MX_SHOT_AT): unlike the shots on
// a timer (MX_SHOT), each shows the same picture however fast or loaded the
// machine: `play_intro_and_run:1` catches the loading screen as the start-up
// left it, `movie_output_frame:2` a movie's first frame as its player drew it.
// While a monochrome adapter is present, its text screen is saved beside
// the frame.
#pragma once

#include <string>

#include "runtime/machine/game_moments.h"

// The name of a moment's shot: "<entry name>_<n><extension>" (".bmp" for
// the frame, ".txt" for the monochrome adapter's text screen).
std::string shot_moment_file_name(const GameMoment& moment, const char* extension);
