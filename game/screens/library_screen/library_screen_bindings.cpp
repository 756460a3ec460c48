/*
 * Ties the library screen's routines to their GameFn identifiers in one constant table and hands
 * that table out as a read-only span. The screen's runner refers to these routines by identifier,
 * both when it calls them directly and when it attaches them to controls as handlers, as with
 * library_on_draw and library_on_pass. The table holds no state and nothing here runs a routine.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/screens/library_screen/library_screen.h"
#include "game/screens/screens_bindings.h"

namespace {

// Each entry names its routine twice, as identifier and as template argument, and the two must be
// kept in step by hand. GameBinding is spelled out in every entry because the array's element type
// and length are deduced from the list, so adding an entry needs no count changed.
constexpr std::array kLibraryScreenBindings = {
    GameBinding{GameFn::mode5_screen_run, &game_function<&mode5_screen_run>},
    GameBinding{GameFn::library_screen_build_controls,
                &game_function<&library_screen_build_controls>},
    GameBinding{GameFn::library_pictures_load, &game_function<&library_pictures_load>},
    GameBinding{GameFn::library_pictures_free, &game_function<&library_pictures_free>},
    GameBinding{GameFn::library_sounds_load, &game_function<&library_sounds_load>},
    GameBinding{GameFn::library_sounds_free, &game_function<&library_sounds_free>},
    GameBinding{GameFn::library_list_draw, &game_function<&library_list_draw>},
    GameBinding{GameFn::library_row_draw_label, &game_function<&library_row_draw_label>},
    GameBinding{GameFn::library_row_draw_bar, &game_function<&library_row_draw_bar>},
    GameBinding{GameFn::library_folder_visible_count,
                &game_function<&library_folder_visible_count>},
    GameBinding{GameFn::library_row_select, &game_function<&library_row_select>},
    GameBinding{GameFn::library_list_refill, &game_function<&library_list_refill>},
    GameBinding{GameFn::library_on_exit_button_1, &game_function<&library_on_exit_button_1>},
    GameBinding{GameFn::library_on_place_button, &game_function<&library_on_place_button>},
    GameBinding{GameFn::library_on_exit_button_3, &game_function<&library_on_exit_button_3>},
    GameBinding{GameFn::library_on_list_up, &game_function<&library_on_list_up>},
    GameBinding{GameFn::library_on_list_down, &game_function<&library_on_list_down>},
    GameBinding{GameFn::library_on_page_up, &game_function<&library_on_page_up>},
    GameBinding{GameFn::library_on_page_down, &game_function<&library_on_page_down>},
    GameBinding{GameFn::library_on_row_click, &game_function<&library_on_row_click>},
    GameBinding{GameFn::library_on_draw, &game_function<&library_on_draw>},
    GameBinding{GameFn::library_on_pass, &game_function<&library_on_pass>},
    GameBinding{GameFn::library_play_status_messages,
                &game_function<&library_play_status_messages>},
};

}  // namespace

// The span does not own the entries; it stays valid after the return because the array has static
// storage duration.
std::span<const GameBinding> library_screen_bindings() { return kLibraryScreenBindings; }
