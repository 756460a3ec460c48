/*
 * Ties the services of the game-mode screens to their game function numbers. Each row pairs a
 * `GameFn` value with the adapter that `game_function` makes from the C++ routine of the same
 * name, and the whole table leaves the file through one accessor. Nothing is called or registered
 * here.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/screens/conversation_screen.h"
#include "game/screens/message_log.h"
#include "game/screens/message_requests.h"
#include "game/screens/screens_bindings.h"
#include "game/screens/sprite_dissolve.h"
#include "game/screens/timed_wait.h"
#include "game/screens/travel_record.h"

namespace {

// The array takes its length from the rows, so a new service needs just its row and the header
// that declares it. Number and routine must be changed together, since a row that pairs two
// different names would still compile.
constexpr std::array kScreenServiceBindings = {
    GameBinding{GameFn::ui_wait_seconds, &game_function<&ui_wait_seconds>},
    GameBinding{GameFn::sprite_set_script_value, &game_function<&sprite_set_script_value>},
    GameBinding{GameFn::sprite_clear_sequence, &game_function<&sprite_clear_sequence>},
    GameBinding{GameFn::sprite_scene_screen_run, &game_function<&sprite_scene_screen_run>},
    GameBinding{GameFn::mode2_4_screen_run, &game_function<&mode2_4_screen_run>},
    GameBinding{GameFn::conversation_sprite_name, &game_function<&conversation_sprite_name>},
    GameBinding{GameFn::run_request_conversation, &game_function<&run_request_conversation>},
    GameBinding{GameFn::run_object_conversation, &game_function<&run_object_conversation>},
    GameBinding{GameFn::travel_record_startup, &game_function<&travel_record_startup>},
    GameBinding{GameFn::world_travel_tick, &game_function<&world_travel_tick>},
    GameBinding{GameFn::travel_record_init, &game_function<&travel_record_init>},
    GameBinding{GameFn::message_text_list_build, &game_function<&message_text_list_build>},
    GameBinding{GameFn::message_log_serialize, &game_function<&message_log_serialize>},
    GameBinding{GameFn::script_run_message_request, &game_function<&script_run_message_request>},
    GameBinding{GameFn::show_conversation_text, &game_function<&show_conversation_text>},
    GameBinding{GameFn::run_message_box_choice, &game_function<&run_message_box_choice>},
};

}  // namespace

// The span points into a table of static lifetime, so a caller may keep it.
std::span<const GameBinding> screen_service_bindings() { return kScreenServiceBindings; }
