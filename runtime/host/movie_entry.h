// The replacement at the game's movie player: with [game] FullMovies on, a
// movie that the game would play small in 640 x 480 plays in a 320 x 200
// mode, which the presenter scales to the whole window: in 16-bit colour
// with MovieColors 15 or more, else in 256 colours. A 3D pass still open
// is closed before the movie.
#pragma once

void rt_hook_movie_play();
