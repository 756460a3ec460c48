// The debug monitor's entries (a label and a text at a place of a window,
// perhaps bound to a watched value or a box's button) and the two boxes
// made of them: the message box and the question box.
#pragma once

#include <cstdint>

#include "game/registry/registry.h"

// Game functions (arguments and results as the guest sees them).
std::uint32_t monitor_entry_create(std::int32_t column, std::int32_t row, std::int32_t width,
                                   std::uint32_t label);
void monitor_entry_free(std::uint32_t entry);
void monitor_entry_bind(std::uint32_t entry, std::int32_t type, std::uint32_t watched);
void monitor_entry_unbind(std::uint32_t entry);
void monitor_entry_read_key(std::uint32_t entry);
void debug_monitor_message_box(std::uint32_t text);
void debug_monitor_question_box(std::uint32_t text, std::uint32_t answer);

// Where the boxes and the query box place their parts: pieces of a text of
// at most this many characters, and the two buttons.
inline constexpr std::uint32_t kBoxPieceCharacters = 30;
inline constexpr std::int32_t kBoxConfirmColumn = 5;
inline constexpr std::int32_t kBoxCancelColumn = 28;

// What the boxes and the query box share. A new entry that the window
// cannot do without: a failed allocation ends the game in `caller`'s name.
std::uint32_t make_monitor_entry(GameFn caller, std::int32_t column, std::int32_t row,
                                 std::int32_t width, std::uint32_t label);
// A window of kind `whole` at the boxes' place, 40 wide and `h` high.
std::uint32_t make_box_window(GameFn caller, std::int32_t h, std::uint32_t title);
// The text cut into pieces of at most 30 characters, each an entry of its
// own centred on the window, on rows 2 and on; the number of pieces. An
// empty text gives one empty piece when `empty_line` is set, else none.
std::int32_t add_text_pieces(GameFn caller, std::uint32_t window, std::uint32_t text,
                             bool empty_line);
// A button: an entry of width 0 with a label and a button code.
void add_box_button(GameFn caller, std::uint32_t window, std::int32_t column, std::int32_t row,
                    std::uint32_t label, std::int32_t code);
// The window on top of the others, the screen redrawn, and no button held.
void show_box_window(std::uint32_t window);
