/*
 * Pairs each game function of the text-list window, and the drawing of the shared framed box, with
 * the C++ function that carries it out, and hands the pairs out as one read-only span.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/locations/location_bindings.h"
#include "game/locations/shared_framed_box.h"
#include "game/locations/text_list_window.h"

namespace {

// The button table in text_list_window.cpp names its click handlers by these same GameFn values,
// so a handler and its row here have to stay matched.
constexpr std::array kTextListBindings = {
    GameBinding{GameFn::run_text_list_window, &game_function<&run_text_list_window>},
    GameBinding{GameFn::build_text_list_controls, &game_function<&build_text_list_controls>},
    GameBinding{GameFn::load_library_entry_text, &game_function<&load_library_entry_text>},
    GameBinding{GameFn::get_library_read_list, &game_function<&get_library_read_list>},
    GameBinding{GameFn::paginate_text_lines, &game_function<&paginate_text_lines>},
    GameBinding{GameFn::text_list_page_back, &game_function<&text_list_page_back>},
    GameBinding{GameFn::text_list_page_forward, &game_function<&text_list_page_forward>},
    GameBinding{GameFn::text_list_entry_back, &game_function<&text_list_entry_back>},
    GameBinding{GameFn::text_list_entry_forward, &game_function<&text_list_entry_forward>},
    GameBinding{GameFn::text_list_switch_mode, &game_function<&text_list_switch_mode>},
    GameBinding{GameFn::text_list_close, &game_function<&text_list_close>},
    GameBinding{GameFn::draw_text_list_area, &game_function<&draw_text_list_area>},
    GameBinding{GameFn::draw_shared_framed_box, &game_function<&draw_shared_framed_box>},
};

}  // namespace

// The span views a constant array that lives for the whole program, so a caller may keep it.
std::span<const GameBinding> text_list_bindings() { return kTextListBindings; }
