/*
 * Pairs the game functions of sprite files, part pictures, picture slots and sprite instances with
 * the C++ routines that carry them out, and hands the pairs out as one span. Each entry joins a
 * `GameFn` identifier to the wrapper that `game_function` makes from a routine's address. The
 * routines themselves use the same identifiers when they call one another through `game_call`, so
 * an identifier set beside the wrong routine would compile and still bind the wrong code.
 */
#include "game/space/sprites/space_sprite_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/debug/general_routines.h"
#include "game/space/sprites/picture_loader.h"
#include "game/space/sprites/picture_slots.h"
#include "game/space/sprites/ship_part_pictures.h"
#include "game/space/sprites/space_sprite_files.h"
#include "game/space/sprites/space_sprite_frames.h"
#include "game/space/sprites/sprite_instances.h"

namespace {

// The routine is a template argument of `game_function`, so each wrapper's address is a constant
// and the table needs no set-up at run time. Element type and length are deduced from the list:
// adding an entry changes no count. `set_ship_face_values` has no entry here; it is reached as
// plain C++.
constexpr std::array kSpaceSpriteBindings = {
    GameBinding{GameFn::space_load_sprite_file, &game_function<&space_load_sprite_file>},
    GameBinding{GameFn::space_parse_sprite_file, &game_function<&space_parse_sprite_file>},
    GameBinding{GameFn::space_load_sprite_resource, &game_function<&space_load_sprite_resource>},
    GameBinding{GameFn::space_free_sprite_file, &game_function<&space_free_sprite_file>},
    GameBinding{GameFn::space_sprite_draw_next_frame,
                &game_function<&space_sprite_draw_next_frame>},
    GameBinding{GameFn::space_sprite_rewind, &game_function<&space_sprite_rewind>},
    GameBinding{GameFn::space_sprite_frame_slot, &game_function<&space_sprite_frame_slot>},
    GameBinding{GameFn::space_decode_sprite_frames, &game_function<&space_decode_sprite_frames>},
    GameBinding{GameFn::space_sprite_copy_frame, &game_function<&space_sprite_copy_frame>},
    GameBinding{GameFn::ship_load_model_data, &game_function<&ship_load_model_data>},
    GameBinding{GameFn::ship_restore_face_state, &game_function<&ship_restore_face_state>},
    GameBinding{GameFn::ship_apply_face_state, &game_function<&ship_apply_face_state>},
    GameBinding{GameFn::ship_free_model_data, &game_function<&ship_free_model_data>},
    GameBinding{GameFn::ship_attach_damage_picture, &game_function<&ship_attach_damage_picture>},
    GameBinding{GameFn::ship_attach_all_part_pictures,
                &game_function<&ship_attach_all_part_pictures>},
    GameBinding{GameFn::picture_load_by_extension, &game_function<&picture_load_by_extension>},
    GameBinding{GameFn::picture_free_loaded, &game_function<&picture_free_loaded>},
    GameBinding{GameFn::picture_slot_find, &game_function<&picture_slot_find>},
    GameBinding{GameFn::picture_slot_replace, &game_function<&picture_slot_replace>},
    GameBinding{GameFn::picture_slot_set, &game_function<&picture_slot_set>},
    // An empty routine: eax stays as the caller left it.
    GameBinding{GameFn::sprite_instance_noop, &game_function<&return_at_once>},
    GameBinding{GameFn::sprite_instance_create, &game_function<&sprite_instance_create>},
    GameBinding{GameFn::sprite_instance_set_sequence,
                &game_function<&sprite_instance_set_sequence>},
    GameBinding{GameFn::sprite_instance_draw, &game_function<&sprite_instance_draw>},
    GameBinding{GameFn::sprite_instance_free, &game_function<&sprite_instance_free>},
};

}  // namespace

// The span views the table without copying it. The table has static storage, so a caller may keep
// the span.
std::span<const GameBinding> space_sprite_bindings() { return kSpaceSpriteBindings; }
