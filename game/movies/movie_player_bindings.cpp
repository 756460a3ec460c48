/*
 * Pairs game function identifiers with the C++ functions that implement them and hands the table
 * out as a span, by which code calling through an identifier can be led to these functions.
 */
#include "game/movies/movie_player_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/movies/movie_catalogue.h"
#include "game/movies/movie_prompt.h"
#include "game/movies/play_movie.h"

namespace {

// N_movie_play is the one entry whose function has another name, play_one_movie. The array has
// static storage, so the span returned below stays valid.
constexpr std::array kMoviePlayerBindings{
    GameBinding{GameFn::movie_catalogue_load, &game_function<&movie_catalogue_load>},
    GameBinding{GameFn::movie_catalogue_free, &game_function<&movie_catalogue_free>},
    GameBinding{GameFn::movie_catalogue_serialize, &game_function<&movie_catalogue_serialize>},
    GameBinding{GameFn::movie_catalogue_name_of, &game_function<&movie_catalogue_name_of>},
    GameBinding{GameFn::movie_catalogue_list_seen, &game_function<&movie_catalogue_list_seen>},
    GameBinding{GameFn::movie_mark_seen, &game_function<&movie_mark_seen>},
    GameBinding{GameFn::N_movie_play, &game_function<&play_one_movie>},
    GameBinding{GameFn::movie_play_by_number, &game_function<&movie_play_by_number>},
    GameBinding{GameFn::movie_ensure_available, &game_function<&movie_ensure_available>},
};

}  // namespace

std::span<const GameBinding> movie_player_bindings() { return kMoviePlayerBindings; }
