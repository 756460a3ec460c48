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

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Push buttons, range and single.
void mode7_panel_add_elements_1(std::uint32_t list, std::uint32_t first, std::uint32_t last,
                                std::uint32_t counter);
void mode7_panel_add_elements_13(std::uint32_t list, std::uint32_t index, std::uint32_t counter);
// State pictures, redrawn while the pointer is over them; range and single.
void mode7_panel_add_elements_2(std::uint32_t list, std::uint32_t first, std::uint32_t last,
                                std::uint32_t counter);
void mode7_panel_add_elements_3(std::uint32_t list, std::uint32_t index, std::uint32_t counter);
// View buttons, with the view-button click sound; range and single.
void mode7_panel_add_elements_4(std::uint32_t list, std::uint32_t first, std::uint32_t last,
                                std::uint32_t counter);
void mode7_panel_add_elements_14(std::uint32_t list, std::uint32_t index, std::uint32_t counter);
// Indicators, range.
void mode7_panel_add_elements_5(std::uint32_t list, std::uint32_t first, std::uint32_t last,
                                std::uint32_t counter);
// Toggles, with the toggle click sound; range and single.
void mode7_panel_add_elements_6(std::uint32_t list, std::uint32_t first, std::uint32_t last,
                                std::uint32_t counter);
void mode7_panel_add_elements_16(std::uint32_t list, std::uint32_t index, std::uint32_t counter);
// Slot buttons, with the toggle click sound; range and single.
void mode7_panel_add_elements_7(std::uint32_t list, std::uint32_t first, std::uint32_t last,
                                std::uint32_t counter);
void mode7_panel_add_elements_17(std::uint32_t list, std::uint32_t index, std::uint32_t counter);
// Texts (kind 2), range and single, and labels (kind 12) of the same table,
// range and single.
void mode7_panel_add_elements_8(std::uint32_t list, std::uint32_t first, std::uint32_t last,
                                std::uint32_t counter);
void mode7_panel_add_elements_9(std::uint32_t list, std::uint32_t index, std::uint32_t counter);
void mode7_panel_add_elements_10(std::uint32_t list, std::uint32_t first, std::uint32_t last,
                                 std::uint32_t counter);
void mode7_panel_add_elements_11(std::uint32_t list, std::uint32_t index, std::uint32_t counter);
// Gauges, range: the hit rectangle is the gauge's 120 x 18 pixels, the
// click routine the minimum-one one for boxed-cell gauges, else the
// percentage one.
void mode7_panel_add_elements_12(std::uint32_t list, std::uint32_t first, std::uint32_t last,
                                 std::uint32_t counter);
// A picture, and a ship information panel; single.
void mode7_panel_add_elements_15(std::uint32_t list, std::uint32_t index, std::uint32_t counter);
void mode7_panel_add_elements_18(std::uint32_t list, std::uint32_t index, std::uint32_t counter);
