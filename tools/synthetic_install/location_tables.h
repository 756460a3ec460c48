// Tables of the game's executable that the object scripts and the location
// screen go through, written into guest memory as the game holds them; the
// tests' fixtures and the synthetic install share them.
#pragma once

#include <array>

#include "game/registry/registry.h"

// The handler in each slot of the object-script interpreter's opcode table:
// the handlers of opcodes 0 to 11, and a note handler in slot 12.
inline constexpr std::array<GameFn, 13> kOpcodeHandlerFunctions = {
    GameFn::script_op_update_object,
    GameFn::script_op_object_group,
    GameFn::script_op_object_action,
    GameFn::script_op_location_state,
    GameFn::script_op_areas_and_path,
    GameFn::script_op_show_and_command,
    GameFn::script_op_set_dialogue_line,
    GameFn::script_op_set_location_request,
    GameFn::script_op_event_switch,
    GameFn::script_op_message_request,
    GameFn::script_op_play_movie,
    GameFn::script_op_choice_box,
    GameFn::script_op_note_1,
};

// The object-script interpreter's opcode table.
void poke_script_opcode_table();
// The object group's jump tables: selectors 1 to 4 name an object, take the
// context's acting object, all objects or one at random, the rest are
// invalid; modes 0 to 3 lower or empty the counters, place at a point or at
// a spot.
void poke_object_group_tables();

// The location music's jump tables: the case of each location from 2 to 7,
// and the case of location 5 for each scene from 1 to 8.
void poke_location_music_tables();

// The location view's table of click cases by panel mode: look, walk,
// talk and use.
void poke_view_click_case_table();

// The object-script builder's table of the cases of opcode 2's modes 2 to
// 6, which follow the table in its code, in mode order.
void poke_script_mode_case_table();

// The timed events' table of the routines that test whether a record of
// each kind is due.
void poke_event_kind_routines();

// The scene update's table of path cases by sprite mode: mode k names case
// k (stand, hold, face if walking, face, move), but mode 1, the ordinary
// one, moves walking sprites.
void poke_scene_path_mode_table();
