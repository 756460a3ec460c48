/*
 * Ties the replay screen's two game functions to their native implementations in a constant table,
 * handed out as a span that stays valid throughout the program.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/screens/movie_replay/movie_replay_screen.h"
#include "game/screens/screens_bindings.h"

namespace {

constexpr std::array kMovieReplayBindings = {
    GameBinding{GameFn::mode10_screen_run, &game_function<&mode10_screen_run>},
    GameBinding{GameFn::create_replay_exit_button, &game_function<&create_replay_exit_button>},
};

}  // namespace

std::span<const GameBinding> movie_replay_bindings() { return kMovieReplayBindings; }
