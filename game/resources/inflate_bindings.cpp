/*
 * Pairs the id of each inflate and table-building game function with its C++ implementation,
 * wrapped by game_function, and hands the list out as a span. The span views an array of static
 * storage, so it stays valid while the program runs.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/resources/code_tables.h"
#include "game/resources/inflate.h"
#include "game/resources/resource_bindings.h"

namespace {

// The array's size is deduced from the entries, so adding one needs no count changed.
constexpr std::array kInflateBindings = {
    GameBinding{GameFn::inflate_member, &game_function<&inflate_member>},
    GameBinding{GameFn::inflate_next_block, &game_function<&inflate_next_block>},
    GameBinding{GameFn::copy_stored_block, &game_function<&copy_stored_block>},
    GameBinding{GameFn::decode_fixed_block, &game_function<&decode_fixed_block>},
    GameBinding{GameFn::decode_dynamic_block, &game_function<&decode_dynamic_block>},
    GameBinding{GameFn::decode_block_symbols, &game_function<&decode_block_symbols>},
    GameBinding{GameFn::build_code_tables, &game_function<&build_code_tables>},
    GameBinding{GameFn::free_code_tables, &game_function<&free_code_tables>},
    GameBinding{GameFn::release_fixed_tables, &game_function<&release_fixed_tables>},
};

}  // namespace

std::span<const GameBinding> inflate_bindings() { return kInflateBindings; }
