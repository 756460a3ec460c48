// Every built game function of the sprite module is bound, the four empty
// routines, the scene update's path cases and the game's own flush among
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/support/binding_checks.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Adds nothing to the guest machine fixture; it gives the test its suite name and a machine set up
// for it.
class SpriteBindings : public GuestMachineTest {};

TEST_F(SpriteBindings, EveryBuiltFunctionIsBound) {
  // The list is kept by hand, so a sprite function built later is not checked until it is added
  // here. The order of the entries does not matter to the outcome.
  const GameFn functions[] = {
      GameFn::sprite_names_load,    GameFn::sprite_names_free,      GameFn::sprite_create,
      GameFn::sprite_attach_file,   GameFn::sprite_share_animation, GameFn::sprite_hide,
      GameFn::sprite_delete,        GameFn::sprite_set_position,    GameFn::sprite_set_sequence,
      GameFn::sprite_set_scale,     GameFn::sprite_draw_now,        GameFn::sprite_show_picture,
      GameFn::sprite_file_name,     GameFn::sprites_release_sounds, GameFn::sprite_sync_record,
      GameFn::sprite_decode_frame,  GameFn::sprite_draw_handler,    GameFn::sprite_get_sequence,
      GameFn::sprite_get_scale,     GameFn::sprite_get_height,      GameFn::sprite_get_width,
      GameFn::sprite_module_noop_1, GameFn::sprite_module_noop_2,   GameFn::sprite_module_noop_3,
      GameFn::sprite_module_noop_4, GameFn::sprite_follow_path,   GameFn::sprite_free_path,
      GameFn::sprite_path_set_callback, GameFn::scene_update,     GameFn::sprites_shift_timers,
      GameFn::sprite_wait_script_end, GameFn::N_hr_flush,           GameFn::scene_update_case_stand,
      GameFn::scene_update_case_hold, GameFn::scene_update_case_face_if_walking,
      GameFn::scene_update_case_face, GameFn::scene_update_case_move,
  };
  // The helper answers the names of the functions that have no binding. Comparing them with an
  // empty list, instead of checking a count, makes a failure print which functions are missing.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
