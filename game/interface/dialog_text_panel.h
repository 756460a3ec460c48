// The pieces the conversation window, the message box and the list dialog
// build alike: the text's wrapped lines measured, the margins of a short
// text, the portrait frame and the text area, the placement on the screen
// and the voice.
#pragma once

#include <cstdint>

#include "runtime/machine/function_table.h"
#include "game/interface/dialog_root.h"

// The text is wrapped to this width; a text panel is at least this tall
// with its margins.
inline constexpr std::int32_t kDialogWrapWidth = 320;
inline constexpr std::int32_t kDialogShortTextHeight = 78;
// The portrait sprite lives inside the dialog's record at this offset.
inline constexpr std::uint32_t kPortraitSpriteOffset = 140;
// The portrait sprite's layer lies this far in front of its dialog's.
inline constexpr std::int32_t kPortraitLayerInFront = 10;
// The text's left margin, where the portrait frame ends.
inline constexpr std::int32_t kDialogLeftMargin = 29;
// A dialog's left edge keeps this far right of the screen's when dragged:
// the portrait frame reaches left of the panel.
inline constexpr std::int16_t kPortraitDragLimit = -24;

struct TextExtent {
  std::int32_t width;
  std::int32_t height;
};

// The widest line and the lines' height (line height plus gap for each,
// less one gap) of a null-ended line array, in the selected font.
TextExtent measure_dialog_lines(const UiDialog& dialog, std::uint32_t lines);
// The dialog's framed panel around contents of this size; answers the
// inner size (margins added, whole tiles).
TextExtent make_text_panel(const UiDialog& dialog, TextExtent contents);
// Raises the top margin of a text whose panel would be shorter than the
// least height; answers the text height the panel is sized by.
std::int32_t raise_short_text_margin(const UiDialog& dialog, std::int32_t text_height);
// Makes the dialog's portrait sprite inside its record (`dialog` is the
// record) from the sprite file the numbered text `number` names; answers the
// sprite. Without that text the sprite has no file, no sequences and its
// script ended: it draws nothing and the scene never steps it.
std::uint32_t create_portrait_sprite(std::uint32_t dialog, std::int32_t number);
// A 56-byte control from the heap; the game ends when there is none.
std::uint32_t allocate_dialog_control(GameFn owner);
// The box at the panel's left edge where a portrait stands (31 by 58,
// centred on the inner panel's height), without handlers; answers it.
std::uint32_t add_portrait_box(const UiDialog& dialog, std::int32_t inner_height, GameFn owner);
// The portrait frame (the box drawn with the dialog's portrait sprite) and
// the text area over the inner panel; answers the text area.
std::uint32_t add_portrait_and_text_area(const UiDialog& dialog, std::int32_t inner_width,
                                         std::int32_t inner_height, GameFn owner);
// The text area over the inner panel, inside the standard style's borders.
std::uint32_t add_text_area(const UiDialog& dialog, std::int32_t inner_width,
                            std::int32_t inner_height, GameFn owner);
// Places a dialog of the outer size at (x, y), moved left where it would
// come closer than `right_gap` to the screen's right edge and up where it
// would leave the screen at the bottom, and marks it for the redraw.
void place_dialog_on_screen(const UiDialog& dialog, std::int32_t x, std::int32_t y,
                            std::int32_t outer_width, std::int32_t outer_height,
                            std::int32_t right_gap);
// The same for a dialog in the standard style of the inner size, with no
// gap at the right.
void place_text_dialog(const UiDialog& dialog, std::int32_t x, std::int32_t y,
                       std::int32_t inner_width, std::int32_t inner_height);
// Loads and starts the named voice when voices are on and it exists, and
// services the sound layer until it plays (a bounded number of times);
// answers the sound entry or 0.
std::uint32_t start_dialog_voice(std::uint32_t voice);
