// The conversation window: one spoken line in a framed panel with the
// speaker's portrait beside it, and the settings the screens give it (the
// anchor where a portrait stands alone while a line is only heard, and the
// layout sprite that talks for one speaker). Its text and portrait draw
// handlers also serve the message box.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The screens' settings for the conversation window, in the game's data.
struct ConversationSettings {
  // Anchor point (x -1: none) and the sprite standing there, or 0.
  static constexpr GuestField<std::int16_t> anchor_x{0x58AAF4};
  static constexpr GuestField<std::int16_t> anchor_y{0x58AAF6};
  static constexpr GuestField<std::uint32_t> anchor_sprite{0x58AAF8};
  // The sprite that talks for the layout speaker (-1: none).
  static constexpr GuestField<std::uint32_t> layout_sprite{0x502F64};
  static constexpr GuestField<std::int32_t> layout_speaker{0x502F68};
};

// The portrait frame picture of the interface bundle, and where the
// portrait stands in the frame.
inline constexpr std::int32_t kPortraitFrameItem = 8;
inline constexpr std::int32_t kPortraitFrameCentre = 29;
inline constexpr std::int32_t kPortraitFootX = 30, kPortraitFootY = 54;

// Game functions (arguments and results as the guest sees them).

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
