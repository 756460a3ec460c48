/*
 * Ties the game's cursor functions to native code through a constant table that pairs each
 * `GameFn` identifier with a wrapper around the function of the same name, and hands the table out
 * as a span.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/locations/cursor_shapes.h"
#include "game/locations/cursor_stack.h"
#include "game/locations/location_bindings.h"
#include "game/locations/sprite_cursor.h"

namespace {

constexpr std::array kCursorBindings = {
    GameBinding{GameFn::set_cursor_shape, &game_function<&set_cursor_shape>},
    GameBinding{GameFn::get_cursor_shape, &game_function<&get_cursor_shape>},
    GameBinding{GameFn::cursor_startup, &game_function<&cursor_startup>},
    GameBinding{GameFn::cursor_shutdown, &game_function<&cursor_shutdown>},
    GameBinding{GameFn::set_cursor_kind, &game_function<&set_cursor_kind>},
    GameBinding{GameFn::push_pop_cursor, &game_function<&push_pop_cursor>},
    GameBinding{GameFn::cursor_from_sprite_frame, &game_function<&cursor_from_sprite_frame>},
    GameBinding{GameFn::set_busy_cursor, &game_function<&set_busy_cursor>},
    GameBinding{GameFn::sprite_get_frame, &game_function<&sprite_get_frame>},
    GameBinding{GameFn::sprite_get_hot_spot, &game_function<&sprite_get_hot_spot>},
};

}  // namespace

// The span points into the namespace-scope array, so nothing is copied and it stays valid for the
// whole run.
std::span<const GameBinding> cursor_bindings() { return kCursorBindings; }
