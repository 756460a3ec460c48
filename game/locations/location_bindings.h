// The built game functions of the location module.
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// The cursor shapes, the cursor stack, the busy cursor and the sprite cursor.
std::span<const GameBinding> cursor_bindings();

// The location music, its track cases and the background service.
std::span<const GameBinding> location_music_bindings();

// The walk areas with their geometry, the route search and walking to a
// point.
std::span<const GameBinding> walk_area_bindings();

// The scrolling text-list window and the shared framed box's draw handler.
std::span<const GameBinding> text_list_bindings();

// The location's text block and its remark timer.
std::span<const GameBinding> location_text_bindings();

// The location screen's runner and the construction of its panel.
std::span<const GameBinding> location_runner_bindings();
// The location screen's pass handlers, its redraw and panel switches, its
// debug overlays, the bar gauge and the player character's entry points.
std::span<const GameBinding> location_screen_handler_bindings();

// The clicks on the location view with their mode cases, the hover labels,
// the cursors and the drag start.
std::span<const GameBinding> location_view_bindings();

// The choice of the player character with its portrait, and the step of the
// location's objects in every pass.
std::span<const GameBinding> location_object_bindings();

// The panel's item row: adding and removing items, the slots' handlers and
// the row's scroll actions.
std::span<const GameBinding> panel_item_bindings();

// The panel's mode buttons and keys, its slider knob, its game-menu button
// and its small handlers.
std::span<const GameBinding> panel_handler_bindings();
