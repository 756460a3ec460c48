// Every built function of the movie decoding is bound, the two continuations
// of the decoder and the game's own grey ramp among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "tests/game/support/binding_checks.h"
#include "tests/support/guest_machine_test.h"

namespace {

class MovieDecodingBindings : public GuestMachineTest {};

TEST_F(MovieDecodingBindings, EveryBuiltFunctionIsBound) {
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
      GameFn::movie_decode_patch,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
