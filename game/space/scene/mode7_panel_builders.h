// The builders that turn items of the mode-7 screen's item tables into the
// elements of a panel. The screen's set-up has initialised every element and
// calls the builders view by view with a running counter (a u32 in guest
// memory, 0 for each list); each builder fills the element at the counter
// from one item, or from each item of a range, and advances the counter. It
// resets the item's state, gives the element its kind, item, hit rectangle,
// name text and click routine, and the click sound of the screen's sound set
// where the kind has one. Nothing is compared with the list's count: the
// set-up sizes each list for what it builds.
//
// Range builders take (list, first, last, counter) and build items first to
// last, both included (nothing when first > last); single builders take
// (list, index, counter).
#pragma once

#include <span>

#include "runtime/machine/function_table.h"

// The eighteen builders as game functions: push buttons, state pictures
// (redrawn while the pointer is over them), view buttons (with the
// view-button click sound), indicators, toggles and slot buttons (with the
// toggle click sound), texts and labels of one table, gauges (whose hit
// rectangle is their 120 x 18 pixels and whose click routine is the
// minimum-one one for boxed-cell gauges, else the percentage one), a
// picture and a ship information panel.
std::span<const GameBinding> mode7_panel_builder_bindings();
