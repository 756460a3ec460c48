/*
 * Pairs the ids of the request, message, movie and event operations with the functions that
 * implement them, and hands the pairs out as one read-only span.
 */
#include "game/scripts/request_op_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/scripts/event_list.h"
#include "game/scripts/request_and_event_ops.h"
#include "game/scripts/show_and_command_op.h"

namespace {

// The id and the function in a row must belong together, since the row is what ties them. The
// array's size follows from the rows, so a new handler needs just its row and its header.
constexpr std::array kRequestOpBindings = {
    GameBinding{GameFn::script_op_show_and_command, &game_function<&script_op_show_and_command>},
    GameBinding{GameFn::events_restart_periodic, &game_function<&events_restart_periodic>},
    GameBinding{GameFn::script_op_set_dialogue_line, &game_function<&script_op_set_dialogue_line>},
    GameBinding{GameFn::script_op_message_request, &game_function<&script_op_message_request>},
    GameBinding{GameFn::script_op_choice_box, &game_function<&script_op_choice_box>},
    GameBinding{GameFn::script_op_set_location_request,
                &game_function<&script_op_set_location_request>},
    GameBinding{GameFn::script_op_event_switch, &game_function<&script_op_event_switch>},
    GameBinding{GameFn::script_op_play_movie, &game_function<&script_op_play_movie>},
    GameBinding{GameFn::script_op_note_1, &game_function<&script_op_note_1>},
    GameBinding{GameFn::script_op_note_2, &game_function<&script_op_note_2>},
    GameBinding{GameFn::script_op_note_3, &game_function<&script_op_note_3>},
};

}  // namespace

// The span owns nothing; it stays valid because the array has static storage.
std::span<const GameBinding> request_op_bindings() { return kRequestOpBindings; }
