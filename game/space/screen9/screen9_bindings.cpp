/*
 * Pairs game function ids with the C++ functions of the mode-9 screen in one constant table, which
 * the accessor at the end hands out as a span. Nothing is registered or called here, so a pairing
 * counts only for code that reads the span. The screen's own code reaches some of these functions
 * by id through `game_call`, as the slider drag does for the gauge redraw.
 */
#include "game/space/screen9/screen9_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/screen9/computer_control_toggles.h"
#include "game/space/screen9/mode9_frame_loop.h"
#include "game/space/screen9/mode9_panel_locks.h"
#include "game/space/screen9/mode9_panels.h"
#include "game/space/screen9/mode9_readouts.h"
#include "game/space/screen9/mode9_screen.h"
#include "game/space/screen9/panel_slider_drag.h"

namespace {

// The compiler does not check that id and function belong together: `space_mode9_setup` and
// `space_mode9_teardown` have the same signature, so swapping them would still build.
constexpr std::array kScreen9Bindings = {
    GameBinding{GameFn::space_mode9_startup, &game_function<&space_mode9_startup>},
    GameBinding{GameFn::space_mode9_shutdown, &game_function<&space_mode9_shutdown>},
    GameBinding{GameFn::space_mode9_setup, &game_function<&space_mode9_setup>},
    GameBinding{GameFn::space_mode9_teardown, &game_function<&space_mode9_teardown>},
    GameBinding{GameFn::run_space_mode9, &game_function<&run_space_mode9>},
    GameBinding{GameFn::mode9_build_panels, &game_function<&mode9_build_panels>},
    GameBinding{GameFn::mode9_build_panel, &game_function<&mode9_build_panel>},
    GameBinding{GameFn::mode9_free_panels, &game_function<&mode9_free_panels>},
    GameBinding{GameFn::mode9_load_bitmaps, &game_function<&mode9_load_bitmaps>},
    GameBinding{GameFn::mode7_refresh_control_toggle,
                &game_function<&mode7_refresh_control_toggle>},
    GameBinding{GameFn::mode9_refresh_control_toggle,
                &game_function<&mode9_refresh_control_toggle>},
    GameBinding{GameFn::mode7_toggle_computer_control,
                &game_function<&mode7_toggle_computer_control>},
    GameBinding{GameFn::mode9_toggle_computer_control,
                &game_function<&mode9_toggle_computer_control>},
    GameBinding{GameFn::mode9_lock_panels, &game_function<&mode9_lock_panels>},
    GameBinding{GameFn::mode9_unlock_panels, &game_function<&mode9_unlock_panels>},
    GameBinding{GameFn::space_mode9_frame_loop, &game_function<&space_mode9_frame_loop>},
    GameBinding{GameFn::mode9_draw_readouts, &game_function<&mode9_draw_readouts>},
    GameBinding{GameFn::panel_redraw_changed_gauges,
                &game_function<&panel_redraw_changed_gauges>},
    GameBinding{GameFn::panel_slider_drag, &game_function<&panel_slider_drag>},
};

}  // namespace

// The span points into the constant table, which lives for the whole run, so a caller may keep it.
std::span<const GameBinding> screen9_bindings() { return kScreen9Bindings; }
