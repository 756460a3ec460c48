// What the pointer over the location screen shows: the label line's text
// (the mode's verb and the object's name, or the verb and preposition of an
// object used with another), the mouse cursor of the panel mode or of an
// object, and the start of a drag of an object pressed on in use mode.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Writes the label of an action of `first` (with `second`, or 0) into the
// label buffer: the verb and preposition come from the two dash-separated
// fields that end `first`'s action text, else the game's default texts.
void compose_action_label(std::uint32_t first, std::uint32_t second);
// Handler of the six item slots for the pointer entering one: the label and
// cursor of acting on that item. -1.
std::int32_t hover_item_slot(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// Handler of the screen root for the pointer moving with no button held
// (also called by the redraw and the key handler): label and cursor of what
// lies under the pointer. -1.
std::int32_t hover_location_view(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// Handler of the screen root for the pointer moving with the button held:
// a pending drag becomes a shown one, with the object's picture as the
// cursor, once the pointer is more than 15 pixels away from where it was
// pressed; a shown drag keeps label and cursor up to date. -1 when the
// player character cannot act, else -2.
std::int32_t drag_location_object(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
