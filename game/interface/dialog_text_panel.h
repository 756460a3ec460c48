// The pieces the conversation window and the message box build alike: the
// text's wrapped lines measured, the margins of a short text, the portrait
// frame and the text area, the placement on the screen and the voice.
#pragma once

#include <cstdint>

#include "game/binding/function_table.h"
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
// A 56-byte control from the heap; the game ends when there is none.
std::uint32_t allocate_dialog_control(GameFn owner);
// The portrait frame at the panel's left edge, for an inner panel height,
// and the text area over the inner panel; answers the text area.
std::uint32_t add_portrait_and_text_area(const UiDialog& dialog, std::int32_t inner_width,
                                         std::int32_t inner_height, GameFn owner);
// Moves the dialog of the inner size back onto the screen where it would
// leave it at the right or bottom, places it and marks it for the redraw.
void place_text_dialog(const UiDialog& dialog, std::int32_t x, std::int32_t y,
                       std::int32_t inner_width, std::int32_t inner_height);
// Loads and starts the named voice when voices are on and it exists, and
// services the sound layer until it plays (a bounded number of times);
// answers the sound entry or 0.
std::uint32_t start_dialog_voice(std::uint32_t voice);
