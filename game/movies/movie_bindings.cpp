/*
 * Ties each movie decoding and output function of the guest program to the C++ function that
 * carries it out, and hands the whole set out as one constant table. An entry pairs a `GameFn`
 * identifier with an adapter instantiated for one C++ function, so a caller that knows only the
 * identifier can reach the implementation. The table is built at compile time and has no state.
 * Callers see it through `movie_decoding_bindings`, and code such as `lock_movie_buffers` names
 * its helpers by the same identifiers when it calls them.
 */
#include "game/movies/movie_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/binding/register_function.h"
#include "game/movies/colour_map.h"
#include "game/movies/decoder_tables.h"
#include "game/movies/doubled_output.h"
#include "game/movies/frame_decoder.h"
#include "game/movies/movie_buffer_locks.h"
#include "game/movies/movie_output.h"
#include "game/movies/pixel_routines.h"
#include "game/movies/screen_output.h"

namespace {

// The adapter must suit how the function takes its arguments. `game_function` wraps those with
// ordinary typed parameters and results, such as `lock_movie_buffers` with its four integers.
// `register_function` wraps those that work on a `GuestCpuState&`, such as
// `lock_movie_output_code`, which reads `cs` and answers in the carry flag. The identifier and the
// C++ name usually match but need not: `load_grey_ramp` is bound to `load_movie_grey_ramp`. The
// array's length is deduced from its entries, so a new binding needs no count changed, only the
// right adapter.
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
    GameBinding{GameFn::movie_output_frame, &game_function<&movie_output_frame>},
    GameBinding{GameFn::output_frame_to_screen, &game_function<&output_frame_to_screen>},
    GameBinding{GameFn::lock_movie_buffers, &game_function<&lock_movie_buffers>},
    GameBinding{GameFn::unlock_movie_buffers, &game_function<&unlock_movie_buffers>},
    GameBinding{GameFn::put_block_map8, &register_function<&put_block_map8>},
    GameBinding{GameFn::put_block_rgb15, &register_function<&put_block_rgb15>},
    GameBinding{GameFn::put_block_bgr15, &register_function<&put_block_bgr15>},
    GameBinding{GameFn::put_block_rgb16, &register_function<&put_block_rgb16>},
    GameBinding{GameFn::put_block_bgr16, &register_function<&put_block_bgr16>},
    GameBinding{GameFn::put_block_rgb24, &register_function<&put_block_rgb24>},
    GameBinding{GameFn::put_block_bgr24, &register_function<&put_block_bgr24>},
    GameBinding{GameFn::put_block_map8_half, &register_function<&put_block_map8_half>},
    GameBinding{GameFn::put_block_rgb15_half, &register_function<&put_block_rgb15_half>},
    GameBinding{GameFn::put_block_bgr15_half, &register_function<&put_block_bgr15_half>},
    GameBinding{GameFn::put_block_rgb16_half, &register_function<&put_block_rgb16_half>},
    GameBinding{GameFn::put_block_bgr16_half, &register_function<&put_block_bgr16_half>},
    GameBinding{GameFn::put_block_rgb24_half, &register_function<&put_block_rgb24_half>},
    GameBinding{GameFn::put_block_bgr24_half, &register_function<&put_block_bgr24_half>},
    GameBinding{GameFn::put_block_grey8, &register_function<&put_block_grey8>},
    GameBinding{GameFn::put_block_grey15, &register_function<&put_block_grey15>},
    GameBinding{GameFn::put_block_grey16, &register_function<&put_block_grey16>},
    GameBinding{GameFn::put_block_grey24, &register_function<&put_block_grey24>},
    GameBinding{GameFn::put_block_grey8_half, &register_function<&put_block_grey8_half>},
    GameBinding{GameFn::put_block_grey15_half, &register_function<&put_block_grey15_half>},
    GameBinding{GameFn::put_block_grey16_half, &register_function<&put_block_grey16_half>},
    GameBinding{GameFn::put_block_grey24_half, &register_function<&put_block_grey24_half>},
    GameBinding{GameFn::compute_bank_splits, &register_function<&compute_bank_splits>},
    GameBinding{GameFn::draw_frame_blocks, &register_function<&draw_frame_blocks>},
    GameBinding{GameFn::build_movie_bank_table, &register_function<&build_movie_bank_table>},
    GameBinding{GameFn::output_movie_frame_8, &register_function<&output_movie_frame_8>},
    GameBinding{GameFn::output_movie_frame_8_pitched, &register_function<&output_movie_frame_8_pitched>},
    GameBinding{GameFn::output_movie_frame_16, &register_function<&output_movie_frame_16>},
    GameBinding{GameFn::output_movie_frame_16_pitched, &register_function<&output_movie_frame_16_pitched>},
    GameBinding{GameFn::lock_movie_output_code, &register_function<&lock_movie_output_code>},
    GameBinding{GameFn::lock_movie_output_data, &register_function<&lock_movie_output_data>},
    GameBinding{GameFn::unlock_movie_output_code, &register_function<&unlock_movie_output_code>},
    GameBinding{GameFn::unlock_movie_output_data, &register_function<&unlock_movie_output_data>},
};

}  // namespace

// Returns a view and copies nothing. The span stays valid for the whole run because it points at a
// namespace-scope constant, and its length follows the array by itself. The array has internal
// linkage, so this function is the way to it from other translation units. The elements are const:
// a binding is changed in the table above, not through the span.
std::span<const GameBinding> movie_decoding_bindings() { return kMovieDecodingBindings; }
