/*
 * Ties the scanner functions and the layout switch to their GameFn identifiers and hands the table
 * out as a span. Code elsewhere, such as the scanner zoom, names these functions by the same
 * identifiers through game_call instead of calling them directly.
 */
#include "game/space/scanner/space_scanner_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/scanner/scanner_frame.h"
#include "game/space/scanner/scanner_grid.h"
#include "game/space/scanner/scanner_layout.h"
#include "game/space/scanner/scanner_marks.h"
#include "game/space/scanner/scanner_tracks.h"
#include "game/space/scanner/scanner_zoom.h"

namespace {

// The array's size is deduced from the list, so a new entry needs no count to be changed. Each row
// names its function twice, and both names have to agree.
constexpr std::array kSpaceScannerBindings = {
    GameBinding{GameFn::mode7_toggle_scanner_layout, &game_function<&mode7_toggle_scanner_layout>},
    GameBinding{GameFn::space_draw_backdrop, &game_function<&space_draw_backdrop>},
    GameBinding{GameFn::scanner_init, &game_function<&scanner_init>},
    GameBinding{GameFn::scanner_init_ship, &game_function<&scanner_init_ship>},
    GameBinding{GameFn::scanner_draw, &game_function<&scanner_draw>},
    GameBinding{GameFn::scanner_draw_grid, &game_function<&scanner_draw_grid>},
    GameBinding{GameFn::scanner_project_ships, &game_function<&scanner_project_ships>},
    GameBinding{GameFn::scanner_draw_marks, &game_function<&scanner_draw_marks>},
    GameBinding{GameFn::scanner_erase_all_marks, &game_function<&scanner_erase_all_marks>},
    GameBinding{GameFn::scanner_erase_ship_marks, &game_function<&scanner_erase_ship_marks>},
    GameBinding{GameFn::scanner_draw_ship_track, &game_function<&scanner_draw_ship_track>},
    GameBinding{GameFn::scanner_draw_shots, &game_function<&scanner_draw_shots>},
    GameBinding{GameFn::scanner_zoom_out, &game_function<&scanner_zoom_out>},
    GameBinding{GameFn::scanner_zoom_in, &game_function<&scanner_zoom_in>},
};

}  // namespace

// The span only refers to the array, which has static storage, so it stays valid for the whole
// run.
std::span<const GameBinding> space_scanner_bindings() { return kSpaceScannerBindings; }
