/*
 * Ties the ids of the key functions to their C++ implementations in one constant table and hands
 * it out as a view. The key table, sound and file code name several of the same ids in their
 * game_call calls.
 */
#include "game/space/keys/space_keys_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/keys/command_keys.h"
#include "game/space/keys/ship_view_key_table.h"
#include "game/space/keys/ship_view_sounds.h"
#include "game/space/keys/space_keys_file.h"

namespace {

// Only functions with a GameFn id belong here. The capture and click steps of the key table and
// is_bindable_key are plain C++ functions and have no entry.
constexpr std::array kSpaceKeysBindings = {
    GameBinding{GameFn::space_keys_reset, &game_function<&space_keys_reset>},
    GameBinding{GameFn::space_key_to_command, &game_function<&space_key_to_command>},
    GameBinding{GameFn::space_key_name, &game_function<&space_key_name>},
    GameBinding{GameFn::ship_view_draw_key_table, &game_function<&ship_view_draw_key_table>},
    GameBinding{GameFn::ship_view_draw_key_row, &game_function<&ship_view_draw_key_row>},
    GameBinding{GameFn::ship_view_check_duplicate_keys,
                &game_function<&ship_view_check_duplicate_keys>},
    GameBinding{GameFn::ship_view_draw_conflict_row, &game_function<&ship_view_draw_conflict_row>},
    GameBinding{GameFn::ship_view_play_ui_sound, &game_function<&ship_view_play_ui_sound>},
    GameBinding{GameFn::space_keys_save, &game_function<&space_keys_save>},
    GameBinding{GameFn::space_keys_load, &game_function<&space_keys_load>},
};

}  // namespace

// The span refers to static storage, so it stays valid for the whole run.
std::span<const GameBinding> space_keys_bindings() { return kSpaceKeysBindings; }
