/*
 * Lists which function answers for each game function of the sprite module, as pairs of a `GameFn`
 * id and a `game_function` wrapper. The table is a compile-time constant and `sprite_bindings`
 * hands out a view of it, so nothing has to be set up before it is read. Most entries name a
 * routine of the sprite or scene headers directly. The script commands and the path cases of the
 * scene update go through templates instead, instantiated once per id, so that a shared body can
 * tell which entry was reached.
 */
#include "game/pictures/sprite_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/pictures/scene_update.h"
#include "game/pictures/sprite_capture.h"
#include "game/pictures/sprite_drawing.h"
#include "game/pictures/sprite_names.h"
#include "game/pictures/sprite_objects.h"
#include "game/pictures/sprite_path.h"
#include "game/pictures/sprite_placement.h"
#include "game/pictures/sprite_script.h"

namespace {

// The target is a template argument of `game_function`, which lets functions of different
// signatures, such as `games_own_hr_flush` without parameters and `sprites_shift_timers` with two,
// sit in one array of a single element type. The array's length is deduced from the list, so a new
// entry needs no count changed. Where an entry template is used, the id stands twice, and both
// must agree: with `scene_update_case_hold` paired to the instantiation for
// `scene_update_case_face`, the code would still compile, but the fatal message would name the
// wrong case. `N_hr_flush` is bound to `games_own_hr_flush`, whose name differs from its id.
constexpr std::array kSpriteBindings = {
    GameBinding{GameFn::sprite_names_load, &game_function<&sprite_names_load>},
    GameBinding{GameFn::sprite_names_free, &game_function<&sprite_names_free>},
    GameBinding{GameFn::sprite_create, &game_function<&sprite_create>},
    GameBinding{GameFn::sprite_attach_file, &game_function<&sprite_attach_file>},
    GameBinding{GameFn::sprite_share_animation, &game_function<&sprite_share_animation>},
    GameBinding{GameFn::sprite_hide, &game_function<&sprite_hide>},
    GameBinding{GameFn::sprite_delete, &game_function<&sprite_delete>},
    GameBinding{GameFn::sprite_set_position, &game_function<&sprite_set_position>},
    GameBinding{GameFn::sprite_set_sequence, &game_function<&sprite_set_sequence>},
    GameBinding{GameFn::sprite_set_scale, &game_function<&sprite_set_scale>},
    GameBinding{GameFn::sprite_draw_now, &game_function<&sprite_draw_now>},
    GameBinding{GameFn::sprite_show_picture, &game_function<&sprite_show_picture>},
    GameBinding{GameFn::sprite_follow_path, &game_function<&sprite_follow_path>},
    GameBinding{GameFn::sprite_free_path, &game_function<&sprite_free_path>},
    GameBinding{GameFn::sprite_path_set_callback, &game_function<&sprite_path_set_callback>},
    GameBinding{GameFn::sprite_file_name, &game_function<&sprite_file_name>},
    GameBinding{GameFn::sprites_release_sounds, &game_function<&sprites_release_sounds>},
    GameBinding{GameFn::sprite_sync_record, &game_function<&sprite_sync_record>},
    GameBinding{GameFn::sprite_decode_frame, &game_function<&sprite_decode_frame>},
    GameBinding{GameFn::sprite_draw_handler, &game_function<&sprite_draw_handler>},
    GameBinding{GameFn::sprite_run_script, &game_function<&sprite_run_script>},
    GameBinding{GameFn::sprite_animate, &game_function<&sprite_animate>},
    GameBinding{GameFn::sprite_script_end,
                &game_function<&sprite_script_entry<GameFn::sprite_script_end>>},
    GameBinding{GameFn::sprite_script_time,
                &game_function<&sprite_script_entry<GameFn::sprite_script_time>>},
    GameBinding{GameFn::sprite_script_objs,
                &game_function<&sprite_script_entry<GameFn::sprite_script_objs>>},
    GameBinding{GameFn::sprite_script_seti,
                &game_function<&sprite_script_entry<GameFn::sprite_script_seti>>},
    GameBinding{GameFn::sprite_script_unse,
                &game_function<&sprite_script_entry<GameFn::sprite_script_unse>>},
    GameBinding{GameFn::sprite_script_setf,
                &game_function<&sprite_script_entry<GameFn::sprite_script_setf>>},
    GameBinding{GameFn::sprite_script_mpos,
                &game_function<&sprite_script_entry<GameFn::sprite_script_mpos>>},
    GameBinding{GameFn::sprite_script_rand,
                &game_function<&sprite_script_entry<GameFn::sprite_script_rand>>},
    GameBinding{GameFn::sprite_script_stat,
                &game_function<&sprite_script_entry<GameFn::sprite_script_stat>>},
    GameBinding{GameFn::sprite_script_mask,
                &game_function<&sprite_script_entry<GameFn::sprite_script_mask>>},
    GameBinding{GameFn::sprite_script_bson,
                &game_function<&sprite_script_entry<GameFn::sprite_script_bson>>},
    GameBinding{GameFn::sprite_script_scom,
                &game_function<&sprite_script_entry<GameFn::sprite_script_scom>>},
    GameBinding{GameFn::sprite_script_comp,
                &game_function<&sprite_script_entry<GameFn::sprite_script_comp>>},
    GameBinding{GameFn::sprite_script_mark,
                &game_function<&sprite_script_entry<GameFn::sprite_script_mark>>},
    GameBinding{GameFn::sprite_script_jump,
                &game_function<&sprite_script_entry<GameFn::sprite_script_jump>>},
    GameBinding{GameFn::sprite_script_sample,
                &game_function<&sprite_script_entry<GameFn::sprite_script_sample>>},
    GameBinding{GameFn::sprite_script_sndf,
                &game_function<&sprite_script_entry<GameFn::sprite_script_sndf>>},
    GameBinding{GameFn::sprite_script_play,
                &game_function<&sprite_script_entry<GameFn::sprite_script_play>>},
    GameBinding{GameFn::sprite_script_sile,
                &game_function<&sprite_script_entry<GameFn::sprite_script_sile>>},
    GameBinding{GameFn::sprite_script_rgbp,
                &game_function<&sprite_script_entry<GameFn::sprite_script_rgbp>>},
    GameBinding{GameFn::sprite_script_sndw,
                &game_function<&sprite_script_entry<GameFn::sprite_script_sndw>>},
    GameBinding{GameFn::sprite_script_list,
                &game_function<&sprite_script_entry<GameFn::sprite_script_list>>},
    GameBinding{GameFn::sprite_script_posn,
                &game_function<&sprite_script_entry<GameFn::sprite_script_posn>>},
    GameBinding{GameFn::sprite_script_rpos,
                &game_function<&sprite_script_entry<GameFn::sprite_script_rpos>>},
    GameBinding{GameFn::sprite_script_move,
                &game_function<&sprite_script_entry<GameFn::sprite_script_move>>},
    GameBinding{GameFn::sprite_script_skip,
                &game_function<&sprite_script_entry<GameFn::sprite_script_skip>>},
    GameBinding{GameFn::scene_update, &game_function<&scene_update>},
    GameBinding{GameFn::scene_update_case_stand,
                &game_function<&scene_update_case_entry<GameFn::scene_update_case_stand>>},
    GameBinding{GameFn::scene_update_case_hold,
                &game_function<&scene_update_case_entry<GameFn::scene_update_case_hold>>},
    GameBinding{
        GameFn::scene_update_case_face_if_walking,
        &game_function<&scene_update_case_entry<GameFn::scene_update_case_face_if_walking>>},
    GameBinding{GameFn::scene_update_case_face,
                &game_function<&scene_update_case_entry<GameFn::scene_update_case_face>>},
    GameBinding{GameFn::scene_update_case_move,
                &game_function<&scene_update_case_entry<GameFn::scene_update_case_move>>},
    GameBinding{GameFn::sprites_shift_timers, &game_function<&sprites_shift_timers>},
    GameBinding{GameFn::sprite_wait_script_end, &game_function<&sprite_wait_script_end>},
    GameBinding{GameFn::N_hr_flush, &game_function<&games_own_hr_flush>},
    GameBinding{GameFn::sprite_get_sequence, &game_function<&sprite_get_sequence>},
    GameBinding{GameFn::sprite_get_scale, &game_function<&sprite_get_scale>},
    GameBinding{GameFn::sprite_get_height, &game_function<&sprite_get_height>},
    GameBinding{GameFn::sprite_get_width, &game_function<&sprite_get_width>},
    GameBinding{GameFn::sprite_module_noop_1, &game_function<&sprite_module_noop_1>},
    GameBinding{GameFn::sprite_module_noop_2, &game_function<&sprite_module_noop_2>},
    GameBinding{GameFn::sprite_module_noop_3, &game_function<&sprite_module_noop_3>},
    GameBinding{GameFn::sprite_module_noop_4, &game_function<&sprite_module_noop_4>},
};

}  // namespace

// The span refers to the array without copying it. The array has static storage, so the view stays
// valid for the whole run, and its elements are const, so a caller can read the pairs but not
// rebind one. The path cases in it are not how a scene update reaches its cases: `run_path_case`
// compares the mode table's address with each case's address and runs a lambda of its own. A call
// through the binding of `scene_update_case_stand`, for example, instead ends in
// `fail_scene_update_case_entry`, which stops the program with that case's name.
std::span<const GameBinding> sprite_bindings() { return kSpriteBindings; }
