// Every built function of the movie decoding and output is bound, the two
// continuations of the decoder and the game's own grey ramp among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "tests/game/support/binding_checks.h"
#include "tests/support/guest_machine_test.h"

namespace {

// The fixture adds nothing to its base; it gives the three lists below one suite name, and each
// test starts from the base's own set-up.
class MovieDecodingBindings : public GuestMachineTest {};

// None of the listed functions is called. The test only asks which of them have no binding, so
// what a bound function does is left to the tests of its behaviour.
TEST_F(MovieDecodingBindings, EveryBuiltFunctionIsBound) {
  // The list is kept by hand: a function added to GameFn is not looked at until it is named here.
  // The put_block entries come in pairs, eleven pixel forms each with a _half partner, so a new
  // form needs two entries.
  const GameFn functions[] = {
      GameFn::build_block_tables,      GameFn::add_block_addresses,
      GameFn::add_block_map_indexes,   GameFn::build_displacement_table,
      GameFn::build_brightness_tables, GameFn::dac_upload,
      GameFn::init_colour_words,       GameFn::build_inverse_colour_map,
      GameFn::movie_output_open,       GameFn::movie_output_close,
      GameFn::movie_output_release,    GameFn::load_grey_ramp,
      GameFn::set_output_geometry,     GameFn::movie_buffer_alloc,
      GameFn::movie_buffer_free,       GameFn::clear_block_state_map,
      GameFn::movie_decode_frame,      GameFn::movie_decode_long_skip,
      GameFn::movie_decode_patch,      GameFn::movie_output_frame,
      GameFn::output_frame_to_screen,  GameFn::compute_bank_splits,
      GameFn::draw_frame_blocks,       GameFn::put_block_map8,
      GameFn::put_block_rgb15,         GameFn::put_block_bgr15,
      GameFn::put_block_rgb16,         GameFn::put_block_bgr16,
      GameFn::put_block_rgb24,         GameFn::put_block_bgr24,
      GameFn::put_block_map8_half,     GameFn::put_block_rgb15_half,
      GameFn::put_block_bgr15_half,    GameFn::put_block_rgb16_half,
      GameFn::put_block_bgr16_half,    GameFn::put_block_rgb24_half,
      GameFn::put_block_bgr24_half,    GameFn::put_block_grey8,
      GameFn::put_block_grey15,        GameFn::put_block_grey16,
      GameFn::put_block_grey24,        GameFn::put_block_grey8_half,
      GameFn::put_block_grey15_half,   GameFn::put_block_grey16_half,
      GameFn::put_block_grey24_half,   GameFn::lock_movie_buffers,
      GameFn::unlock_movie_buffers,    GameFn::build_movie_bank_table,
      GameFn::lock_movie_output_code,  GameFn::lock_movie_output_data,
      GameFn::unlock_movie_output_code, GameFn::unlock_movie_output_data,
      GameFn::output_movie_frame_8,    GameFn::output_movie_frame_8_pitched,
      GameFn::output_movie_frame_16,   GameFn::output_movie_frame_16_pitched,
  };
  // Comparing with an empty vector, not a count, makes a failure print the entries that came back,
  // so the unbound functions can be read from the test's output.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

// A separate test keeps a gap in the streaming and sound functions from being reported as one in
// the decoder, since each list fails under its own test name.
TEST_F(MovieDecodingBindings, EveryStreamingFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::movie_ring_alloc,        GameFn::movie_ring_free,
      GameFn::movie_file_open,         GameFn::movie_file_close,
      GameFn::movie_stream_step,       GameFn::movie_next_frame_record,
      GameFn::movie_sound_setup,       GameFn::movie_sound_set_driver,
      GameFn::movie_sound_buffer_alloc, GameFn::movie_sound_start,
      GameFn::movie_sound_stop,        GameFn::movie_sound_buffer_free,
      GameFn::movie_sound_copy,        GameFn::movie_sound_retry,
      GameFn::movie_sound_callback,    GameFn::movie_mode_prepare,
      GameFn::movie_open,              GameFn::movie_close,
      GameFn::movie_resume,            GameFn::movie_step,
      GameFn::movie_pace,              GameFn::movie_present_frame,
      GameFn::movie_advance_frame,     GameFn::movie_locked_code_start,
      GameFn::movie_locked_code_end,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

// The lookups, the seen flags' serializer and the play functions are checked together;
// movie_catalogue_serialize is also installed by hand in the saved-game tests, which therefore do
// not show that it is bound.
TEST_F(MovieDecodingBindings, TheCatalogueAndThePlayerAreBound) {
  const GameFn functions[] = {
      GameFn::movie_catalogue_load,      GameFn::movie_catalogue_free,
      GameFn::movie_catalogue_serialize, GameFn::movie_catalogue_name_of,
      GameFn::movie_catalogue_list_seen, GameFn::movie_mark_seen,
      GameFn::N_movie_play,              GameFn::movie_play_by_number,
      GameFn::movie_ensure_available,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
