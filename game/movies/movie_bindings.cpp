#include "game/movies/movie_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/movies/colour_map.h"
#include "game/movies/decoder_tables.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_output.h"

namespace {

constexpr std::array kMovieDecodingBindings{
    GameBinding{GameFn::build_block_tables, &game_function<&build_block_tables>},
    GameBinding{GameFn::add_block_addresses, &game_function<&add_block_addresses>},
    GameBinding{GameFn::add_block_map_indexes, &game_function<&add_block_map_indexes>},
    GameBinding{GameFn::build_displacement_table, &game_function<&build_displacement_table>},
    GameBinding{GameFn::build_brightness_tables, &game_function<&build_brightness_tables>},
    GameBinding{GameFn::dac_upload, &game_function<&dac_upload>},
    GameBinding{GameFn::init_colour_words, &game_function<&init_colour_words>},
    GameBinding{GameFn::build_inverse_colour_map, &game_function<&build_inverse_colour_map>},
    GameBinding{GameFn::movie_output_open, &game_function<&movie_output_open>},
    GameBinding{GameFn::movie_output_close, &game_function<&movie_output_close>},
    GameBinding{GameFn::movie_output_release, &game_function<&movie_output_release>},
    GameBinding{GameFn::load_grey_ramp, &game_function<&load_movie_grey_ramp>},
    GameBinding{GameFn::set_output_geometry, &game_function<&set_output_geometry>},
    GameBinding{GameFn::movie_buffer_alloc, &game_function<&movie_buffer_alloc>},
    GameBinding{GameFn::movie_buffer_free, &game_function<&movie_buffer_free>},
    GameBinding{GameFn::clear_block_state_map, &game_function<&clear_block_state_map>},
    GameBinding{GameFn::movie_decode_frame, &game_function<&movie_decode_frame>},
    GameBinding{GameFn::movie_decode_long_skip, &game_function<&movie_decode_long_skip>},
    GameBinding{GameFn::movie_decode_patch, &game_function<&movie_decode_patch>},
};

}  // namespace

std::span<const GameBinding> movie_decoding_bindings() { return kMovieDecodingBindings; }
