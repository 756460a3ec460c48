#include "runtime/host/movie_entry.h"

#include "game/records/movie_video_mode.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/host_options.h"
#include "runtime/host/named_entry.h"

void rt_hook_movie_play() {
  // A movie started inside a space frame takes the screen with the frame's
  // 3D pass still open; what the pass drew goes into the frame now, before
  // the game clears the screen after the movie, not at a flush after that.
  rt_close_hires_pass();
  const bool full_movies = rt_ini_get_int("game", "FullMovies", 1, 0, 1) != 0;
  if (!full_movies || kMovieVideoMode.get() != kMovieMode640x480) {
    continue_into_game_function("N_movie_play");
    return;
  }
  const int colour_bits = rt_ini_get_int("game", "MovieColors", 16, 8, 16);
  kMovieVideoMode.set(colour_bits >= 15 ? kMovieMode320x200HiColour : kMovieMode320x200);
  continue_into_game_function("N_movie_play");
  kMovieVideoMode.set(kMovieMode640x480);
}
