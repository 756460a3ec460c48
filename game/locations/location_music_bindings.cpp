/*
 * Pairs the `GameFn` identifiers of the music entry points, the background service and the track
 * cases with wrappers around their native functions, and offers the pairs as one span.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/locations/location_bindings.h"
#include "game/locations/location_music.h"

namespace {

// Each track case is a game function in its own right, with its own identifier, so a new case
// needs an entry here besides its place in a `guest_switch` of the music code. The array takes its
// length from the entries, and being `constexpr` it is complete before any start-up code runs.
constexpr std::array kLocationMusicBindings = {
    GameBinding{GameFn::play_location_arrival_music, &game_function<&play_location_arrival_music>},
    GameBinding{GameFn::play_location_music, &game_function<&play_location_music>},
    GameBinding{GameFn::start_location_music, &game_function<&start_location_music>},
    GameBinding{GameFn::location_music_schedule, &game_function<&location_music_schedule>},
    GameBinding{GameFn::service_sound_and_ui, &game_function<&service_sound_and_ui>},
    GameBinding{GameFn::location_track_case_2, &game_function<&location_track_case_2>},
    GameBinding{GameFn::location_track_case_3, &game_function<&location_track_case_3>},
    GameBinding{GameFn::location_track_case_4, &game_function<&location_track_case_4>},
    GameBinding{GameFn::location_track_case_5, &game_function<&location_track_case_5>},
    GameBinding{GameFn::location_track_case_6, &game_function<&location_track_case_6>},
    GameBinding{GameFn::location_track_case_7, &game_function<&location_track_case_7>},
    GameBinding{GameFn::location_5_track_case_1, &game_function<&location_5_track_case_1>},
    GameBinding{GameFn::location_5_track_case_2, &game_function<&location_5_track_case_2>},
    GameBinding{GameFn::location_5_track_case_3, &game_function<&location_5_track_case_3>},
    GameBinding{GameFn::location_5_track_case_4, &game_function<&location_5_track_case_4>},
    GameBinding{GameFn::location_5_track_case_5, &game_function<&location_5_track_case_5>},
    GameBinding{GameFn::location_5_track_case_6, &game_function<&location_5_track_case_6>},
    GameBinding{GameFn::location_5_track_case_7, &game_function<&location_5_track_case_7>},
};

}  // namespace

// Returns a view of the table, which lives as long as the program; the caller has nothing to free.
std::span<const GameBinding> location_music_bindings() { return kLocationMusicBindings; }
