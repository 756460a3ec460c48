// The conversation window: one spoken line in a framed panel with the
// speaker's portrait beside it, and the settings the screens give it (the
// anchor where a portrait stands alone while a line is only heard, and the
// layout sprite that talks for one speaker). Its text and portrait draw
// handlers also serve the message box.
#pragma once

#include <cstdint>

#include "game/interface/dialog_root.h"
#include "runtime/machine/guest_record.h"

// `ConversationWindow` (344 bytes, the caller's memory); the portrait sprite
// lives inside it.
class ConversationWindow : public UiDialog {
 public:
  static constexpr std::uint32_t kWindowBytes = 344;
  using UiDialog::UiDialog;

  // Whether open pushed the cursor shape (close pops exactly then).
  constexpr GuestField<std::int32_t> pushed_cursor() const { return field<std::int32_t>(84); }
  // -1: none; also the numbered text naming the portrait and an object.
  constexpr GuestField<std::int32_t> speaker() const { return field<std::int32_t>(132); }
  // The game clock after which an unvoiced line counts as read.
  constexpr GuestField<std::int32_t> deadline() const { return field<std::int32_t>(136); }
  constexpr GuestField<std::uint32_t> voice() const { return field<std::uint32_t>(324); }
  constexpr GuestField<std::uint32_t> lines() const { return field<std::uint32_t>(328); }
  // The screen-sized control behind the window that catches every press.
  constexpr GuestField<std::uint32_t> catcher() const { return field<std::uint32_t>(332); }
  // Sequences of the speaker's scene sprite while and after talking.
  constexpr GuestField<std::int32_t> talk_sequence() const { return field<std::int32_t>(336); }
  constexpr GuestField<std::int32_t> end_sequence() const { return field<std::int32_t>(340); }
};

// The screens' settings for the conversation window, in the game's data.
struct ConversationSettings {
  // Anchor point (x -1: none) and the sprite standing there, or 0.
  static constexpr GuestField<std::int16_t> anchor_x{0x58AAF4};
  static constexpr GuestField<std::int16_t> anchor_y{0x58AAF6};
  static constexpr GuestField<std::uint32_t> anchor_sprite{0x58AAF8};
  // The sprite that talks for the layout speaker (-1: none).
  static constexpr GuestField<std::uint32_t> layout_sprite{0x502F64};
  static constexpr GuestField<std::int32_t> layout_speaker{0x502F68};
  // Where the player last dragged a window to (x -1: nowhere); saved games
  // keep these words.
  static constexpr GuestField<std::int16_t> remembered_x{0x502F18};
  static constexpr GuestField<std::int16_t> remembered_y{0x502F1A};
};

// The portrait frame picture of the interface bundle, and where the
// portrait stands in the frame.
inline constexpr std::int32_t kPortraitFrameItem = 8;
inline constexpr std::int32_t kPortraitFrameCentre = 29;
inline constexpr std::int32_t kPortraitFootX = 30, kPortraitFootY = 54;

// Reading time of an unvoiced line: clock units per full 12 characters.
inline constexpr std::uint32_t kReadingCharacters = 12;
inline constexpr std::int32_t kReadingUnits = 150;

// Game functions (arguments and results as the guest sees them).

// Builds the window at (x, y) (or where the player last dragged one) for
// the speaker's line, starts the talking and the voice; answers the window.
std::uint32_t open_conversation_window(std::uint32_t window, std::int32_t x, std::int32_t y,
                                       std::uint32_t text, std::int32_t speaker,
                                       std::uint32_t voice, std::int32_t talk_sequence,
                                       std::int32_t end_sequence);
// Takes the window down; answers the record, which is the caller's to free.
std::uint32_t close_conversation_window(std::uint32_t window);
// Releases the voice and starts the after-talking sequences.
std::int32_t conversation_stop_talking(std::uint32_t window);
// The catcher's and the text area's press and key handler.
std::int32_t conversation_input_handler(std::uint32_t control, std::uint32_t entry,
                                        std::uint32_t event);
// The dialog loop's pass callback: -1 while the line is being spoken.
std::int32_t conversation_pass_check(std::uint32_t window, std::uint32_t, std::uint32_t);

// Stores the anchor (low 16 bits of x and y); answers the sprite.
std::uint32_t set_conversation_anchor(std::uint32_t x, std::uint32_t y, std::uint32_t sprite);
// Stores the layout sprite and its speaker; answers the speaker.
std::int32_t set_conversation_layout(std::uint32_t sprite, std::int32_t speaker);
// A text area's draw handler: the entry's line array, one line under the
// other at the dialog's margins; answers -1.
std::int32_t draw_dialog_text_lines(std::uint32_t area, std::uint32_t entry, std::uint32_t event);
// A portrait frame's draw handler: the frame picture, and the entry's sprite
// placed in it; answers -1.
std::int32_t draw_portrait_frame(std::uint32_t frame, std::uint32_t entry, std::uint32_t event);
