/*
 * Builds the constant table that ties the guest's movie stream functions to their C++ bodies and
 * hands it out as a span. An entry pairs a GameFn id with a game_function wrapper for one C++
 * function; movie_sound.cpp uses the same ids when its functions call one another through
 * game_call.
 */
#include "game/movies/movie_stream_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/movies/chunk_reader.h"
#include "game/movies/movie_sound.h"
#include "game/movies/stream_control.h"
#include "game/sound/driver_library_locks.h"

namespace {

// The two locked-code ids share one body, code_range_marker. The sound callback needs its own
// return frame: the sample record gives the driver a selector beside the offset, and a far call
// pushes the code selector as well as the return offset, so both must come off the stack on
// return.
constexpr std::array kMovieStreamBindings{
    GameBinding{GameFn::movie_ring_alloc, &game_function<&movie_ring_alloc>},
    GameBinding{GameFn::movie_ring_free, &game_function<&movie_ring_free>},
    GameBinding{GameFn::movie_file_open, &game_function<&movie_file_open>},
    GameBinding{GameFn::movie_file_close, &game_function<&movie_file_close>},
    GameBinding{GameFn::movie_stream_step, &game_function<&movie_stream_step>},
    GameBinding{GameFn::movie_next_frame_record, &game_function<&movie_next_frame_record>},
    GameBinding{GameFn::movie_sound_setup, &game_function<&movie_sound_setup>},
    GameBinding{GameFn::movie_sound_set_driver, &game_function<&movie_sound_set_driver>},
    GameBinding{GameFn::movie_sound_buffer_alloc, &game_function<&movie_sound_buffer_alloc>},
    GameBinding{GameFn::movie_sound_start, &game_function<&movie_sound_start>},
    GameBinding{GameFn::movie_sound_stop, &game_function<&movie_sound_stop>},
    GameBinding{GameFn::movie_sound_buffer_free, &game_function<&movie_sound_buffer_free>},
    GameBinding{GameFn::movie_sound_copy, &game_function<&movie_sound_copy>},
    GameBinding{GameFn::movie_sound_retry, &game_function<&movie_sound_retry>},
    GameBinding{GameFn::movie_mode_prepare, &game_function<&movie_mode_prepare>},
    GameBinding{GameFn::movie_open, &game_function<&movie_open>},
    GameBinding{GameFn::movie_close, &game_function<&movie_close>},
    GameBinding{GameFn::movie_resume, &game_function<&movie_resume>},
    GameBinding{GameFn::movie_step, &game_function<&movie_step>},
    GameBinding{GameFn::movie_pace, &game_function<&movie_pace>},
    GameBinding{GameFn::movie_present_frame, &game_function<&movie_present_frame>},
    GameBinding{GameFn::movie_advance_frame, &game_function<&movie_advance_frame>},
    GameBinding{GameFn::movie_locked_code_start, &game_function<&code_range_marker>},
    GameBinding{GameFn::movie_locked_code_end, &game_function<&code_range_marker>},
    // Reached from the sound driver's callback delivery by a far call.
    GameBinding{GameFn::movie_sound_callback,
                &game_function<&movie_sound_callback, ReturnFrame::far_call>},
};

}  // namespace

// The span points into the constexpr array, which lives as long as the program, so callers may
// keep it.
std::span<const GameBinding> movie_stream_bindings() { return kMovieStreamBindings; }
