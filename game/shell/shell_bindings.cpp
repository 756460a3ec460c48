#include "game/shell/shell_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/shell/lists.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/shell/saved_games.h"
#include "game/shell/settings_file.h"

namespace {

constexpr std::array kShellBindings = {
    GameBinding{GameFn::mem_alloc, &game_function<&mem_alloc>},
    GameBinding{GameFn::mem_alloc_2, &game_function<&mem_alloc>},
    GameBinding{GameFn::mem_alloc_3, &game_function<&mem_alloc>},
    GameBinding{GameFn::mem_free, &game_function<&mem_free>},
    GameBinding{GameFn::mem_release, &game_function<&mem_release>},
    GameBinding{GameFn::free_node_pool, &game_function<&free_node_pool>},
    GameBinding{GameFn::grow_node_pool, &game_function<&grow_node_pool>},
    GameBinding{GameFn::alloc_list_node, &game_function<&alloc_list_node>},
    GameBinding{GameFn::check_node_pool, &game_function<&check_node_pool>},
    GameBinding{GameFn::free_list_node, &game_function<&free_list_node>},
    GameBinding{GameFn::refill_node_pool, &game_function<&refill_node_pool>},
    GameBinding{GameFn::list_push, &game_function<&list_push>},
    GameBinding{GameFn::list_append, &game_function<&list_append>},
    GameBinding{GameFn::list_insert_after, &game_function<&list_insert_after>},
    GameBinding{GameFn::list_concat, &game_function<&list_concat>},
    GameBinding{GameFn::list_destroy, &game_function<&list_destroy>},
    GameBinding{GameFn::list_nth, &game_function<&list_nth>},
    GameBinding{GameFn::list_length, &game_function<&list_length>},
    GameBinding{GameFn::list_index_of, &game_function<&list_index_of>},
    GameBinding{GameFn::list_remove, &game_function<&list_remove>},
    GameBinding{GameFn::list_find, &game_function<&list_find>},
    GameBinding{GameFn::list_scan_until_zero, &game_function<&list_scan_until_zero>},
    GameBinding{GameFn::list_new_from_pair, &game_function<&list_new_from_pair>},
    GameBinding{GameFn::list_sort, &game_function<&list_sort>},
    GameBinding{GameFn::read_save_header_alias, &game_function<&read_save_header>},
    GameBinding{GameFn::read_save_header, &game_function<&read_save_header>},
    GameBinding{GameFn::load_game, &game_function<&load_game>},
    GameBinding{GameFn::save_game, &game_function<&save_game>},
    GameBinding{GameFn::read_config_file, &game_function<&read_config_file>},
    GameBinding{GameFn::write_config_file, &game_function<&write_config_file>},
};

}  // namespace

std::span<const GameBinding> shell_bindings() { return kShellBindings; }
