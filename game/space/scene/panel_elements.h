// Setting up the elements of a space panel: an element made ready for its
// builder, a group of elements linked into a ring (a radio group), and the
// view buttons' view number and their deselection.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Sets `active` and clears the element's rectangle, kind, item, sound, lock,
// name, routines, ring link and hover fields; nothing else is written.
void panel_element_init(std::uint32_t element);
// Points each element from `first` to `last` - 1 at the next one and `last`
// back at `first` (indices from the panel's first element). A range with
// `last` below `first`, or with both 0, links nothing.
void panel_elements_link_ring(std::uint32_t panel, std::uint32_t first, std::uint32_t last);
// The view number that a click on the view button selects.
std::int32_t panel_item_get_view(std::uint32_t button);
// Clears `selected` of `count` view buttons in a row from `first_button`.
void panel_view_buttons_deselect(std::uint32_t first_button, std::uint32_t count);
