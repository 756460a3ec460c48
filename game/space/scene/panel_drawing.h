// Drawing the elements of a space panel into the 640 x 480 frame: the walk
// over a panel's list, which hands each active element's item to the draw
// operation of its kind, and ten of the twelve draw operations (the gauge
// and the indicator are the gauge renderer's). Each operation takes its item
// and marks exactly the rectangle it names dirty; none clips.
#pragma once

#include <cstdint>

#include "game/space/scene/panel_records.h"

// Game functions (arguments and results as the guest sees them).

// Draws every active element of the panel in list order; an active element
// of a kind outside 1 to 12 gives a debug line with its index and kind.
void panel_draw_panel(std::uint32_t panel);

// Kind 1: the on or off bitmap; nothing when that bitmap is 0.
void panel_draw_toggle_element(std::uint32_t item);
// Kind 2: the text in font 2 and the current colours at (x1 + 1, y1 + 2);
// the rectangle shifted by (1, 2) is marked even without a text.
void panel_draw_text_element(std::uint32_t item);
// Kind 12: as kind 2 in font 0, colour 0xAD over shadow colour 0.
void panel_draw_label_element(std::uint32_t item);
// Kind 3: the outline in colour 0x84, marked one pixel wider all round.
void panel_draw_outline(std::uint32_t item);
// Kind 5: the selected or unselected bitmap; nothing unless both are set.
void panel_draw_view_button(std::uint32_t item);
// Kind 6: the bitmap; nothing when it is 0.
void panel_draw_picture(std::uint32_t item);
// Kind 7: the released frame and icon; the button no longer pending.
void panel_draw_push_button(std::uint32_t item);
// Kind 8: the bitmap of the state index (0 to 2; any other is set back to
// 0); nothing unless all three bitmaps are set.
void panel_draw_state_picture(std::uint32_t item);
// Kind 9: the two bitmaps side by side at the information panels' place;
// nothing unless both are set.
void panel_draw_bitmap_pair(std::uint32_t item);
// Kind 11: the box cleared below its top row and right of its left column,
// then the on or off bitmap and the label; a missing bitmap ends it after
// the clear, unmarked.
void panel_draw_frame_element(std::uint32_t item);

// A slot button's label, when it has one, in font 2 (left selected), 15
// pixels further right for a selection button; nothing is marked.
void draw_slot_button_label(const PanelSlotButton& button);
