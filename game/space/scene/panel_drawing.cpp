/*
 * The walk over a panel's elements turns each active element's kind into an index of an operation
 * table and calls that operation with the address of the element's item. The operations read
 * bitmaps, text and state from the item record, draw through the screen primitives and then mark
 * what they touched. Where a needed bitmap is 0, the operations that test for it leave without
 * marking. Two of them also write to the item: the push button loses its pressed state and the
 * state picture has a bad index repaired.
 */
#include "game/space/scene/panel_drawing.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/interrupts.h"

namespace {

// The draw operation of each kind, kind 1 first.
constexpr std::array<GameFn, kPanelKinds> kDrawOperations = {
    GameFn::panel_draw_toggle_element, GameFn::panel_draw_text_element,
    GameFn::panel_draw_outline,        GameFn::gauge_draw,
    GameFn::panel_draw_view_button,    GameFn::panel_draw_picture,
    GameFn::panel_draw_push_button,    GameFn::panel_draw_state_picture,
    GameFn::panel_draw_bitmap_pair,    GameFn::panel_clear_element,
    GameFn::panel_draw_frame_element,  GameFn::panel_draw_label_element,
};

// The game's debug line for an element of no known kind: its index and kind.
constexpr std::uint32_t kUnknownElementKindFormat = 0x4F3E00;

// Shared by the kind 2 texts and the slot button labels, so a change here alters both.
constexpr std::uint32_t kPanelTextFont = 2;
constexpr std::uint32_t kPanelLabelFont = 0;
constexpr std::uint32_t kPanelLabelColour = 0xAD;
constexpr std::uint32_t kPanelLabelShadow = 0;
constexpr std::uint8_t kOutlineColour = 0x84;
constexpr std::uint8_t kSlotClearColour = 0;
// The text of an item starts this far right and down of its corner.
constexpr std::int32_t kTextShiftX = 1;
constexpr std::int32_t kTextShiftY = 2;
// A selection button's label stands further right.
constexpr std::int32_t kSelectionLabelShift = 15;

// Where the two pictures of a ship information panel go.
struct PairPlace {
  std::int32_t x1, y1, x2, y2;
};
// Both boxes cover the same rows and are equally wide; the right one starts 120 columns further
// on, which leaves columns 246 to 253 between them unmarked.
constexpr PairPlace kPairLeft{134, 314, 245, 418};
constexpr PairPlace kPairRight{254, 314, 365, 418};

// Draws the bitmap at the rectangle's corner and marks the rectangle.
void draw_bitmap_in(const PanelItemRect& rect, std::uint32_t bitmap) {
  draw_bitmap(rect.left().get(), rect.top().get(), bitmap);
  mark_dirty(rect);
}

// Kinds 2 and 12: the text (if any) in the font chosen by `set_style`, the
// text state as it was afterwards.
template <typename SetStyle>
void draw_text_item(std::uint32_t item_address, SetStyle set_style) {
  const PanelTextItem item(item_address);
  const PanelItemRect rect = item.rect();
  const std::int32_t x = rect.left().get() + kTextShiftX;
  const std::int32_t y = rect.top().get() + kTextShiftY;
  // The state has to be saved before `set_style` changes the font or colours, and every path below
  // reaches the matching restore. With a rectangle of (10, 20, 60, 30) the text starts at (11, 22)
  // and (11, 22, 61, 32) is marked.
  game_call<GameFn::save_text_state>();
  set_style();
  if (const std::uint32_t text = item.text().get(); text != 0)
    game_call<GameFn::draw_text_alt_entry>(x, y, text);
  mark_dirty(x, y, rect.right().get() + kTextShiftX, rect.bottom().get() + kTextShiftY);
  game_call<GameFn::restore_text_state>();
}

}  // namespace

void panel_draw_panel(std::uint32_t panel_address) {
  const SpacePanel panel(panel_address);
  for (std::uint32_t i = 0; i < panel.element_count().get(); ++i) {
    const PanelElement element = panel_element(panel, i);
    if (element.active().get() != 0) {
      const std::int32_t kind = element.kind().get();
      // Unsigned arithmetic lets one comparison reject both ends: kind 1 gives slot 0 and kind 12
      // slot 11, while kind 0 wraps to 4294967295 and a negative kind also lands far above the
      // table. The table's order must therefore stay that of the kind numbers.
      const auto slot = static_cast<std::uint32_t>(kind) - 1;
      if (slot < kDrawOperations.size())
        game_call_address(guest_address_of(kDrawOperations[slot]), element.item().get());
      else
        game_call<GameFn::debug_printf>(kUnknownElementKindFormat, i, kind);
    }
    // Reached for inactive elements too, so a long list keeps polling for interrupts when
    // requested.
    rt_poll_if_requested();
  }
}

void panel_draw_toggle_element(std::uint32_t item_address) {
  const PanelToggleItem item(item_address);
  const std::uint32_t bitmap =
      item.on().get() != 0 ? item.on_bitmap().get() : item.off_bitmap().get();
  // The missing bitmap is caught before draw_bitmap_in, so the rectangle stays unmarked as well.
  if (bitmap == 0) return;
  draw_bitmap_in(item.rect(), bitmap);
}

void panel_draw_text_element(std::uint32_t item) {
  draw_text_item(item, [] { game_call<GameFn::select_font>(kPanelTextFont); });
}

void panel_draw_label_element(std::uint32_t item) {
  draw_text_item(item, [] {
    game_call<GameFn::select_font>(kPanelLabelFont);
    game_call<GameFn::set_text_colours>(kPanelLabelColour, kPanelLabelShadow);
  });
}

void panel_draw_outline(std::uint32_t item_address) {
  const PanelOutlineRect item(item_address);
  const std::int32_t x1 = item.left().get();
  const std::int32_t y1 = item.top().get();
  const std::int32_t x2 = item.right().get();
  const std::int32_t y2 = item.bottom().get();
  draw_frame_lines(x1, y1, x2, y2, y2, kOutlineColour);
  mark_dirty(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
}

void panel_draw_view_button(std::uint32_t item_address) {
  const PanelViewButton item(item_address);
  const std::uint32_t selected = item.selected_bitmap().get();
  const std::uint32_t unselected = item.unselected_bitmap().get();
  if (selected == 0 || unselected == 0) return;
  draw_bitmap_in(item.rect(), item.selected().get() != 0 ? selected : unselected);
}

void panel_draw_picture(std::uint32_t item_address) {
  const PanelPicture item(item_address);
  const std::uint32_t bitmap = item.bitmap().get();
  if (bitmap == 0) return;
  draw_bitmap_in(item.rect(), bitmap);
}

void panel_draw_push_button(std::uint32_t item_address) {
  const PanelPushButton item(item_address);
  const PanelItemRect rect = item.rect();
  // The frame goes first because the icon is drawn over it.
  draw_bitmap(rect.left().get(), rect.top().get(), item.released_frame().get());
  draw_bitmap(item.icon_x().get(), item.icon_y().get(), item.released_icon().get());
  // With `pending` at 0 panel_update_timed_bitmaps leaves the button alone until the next click.
  // Redrawing the panel while a button is held pressed thus ends the press early.
  item.pending().set(0);
  item.time().set(0);
  mark_dirty(rect);
}

void panel_draw_state_picture(std::uint32_t item_address) {
  const PanelStatePicture item(item_address);
  // All three bitmaps are tested before the index is looked at, so an item with a missing one
  // keeps even a bad state value.
  for (std::uint32_t state = 0; state < PanelStatePicture::kStates; ++state)
    if (item.bitmap(state).get() == 0) return;
  // As an unsigned number a negative state is very large, so the single test below catches it: -1
  // becomes 4294967295 and is set back to 0.
  auto state = static_cast<std::uint32_t>(item.state().get());
  if (state >= PanelStatePicture::kStates) {
    state = 0;
    item.state().set(0);
  }
  draw_bitmap_in(item.rect(), item.bitmap(state).get());
}

void panel_draw_bitmap_pair(std::uint32_t item_address) {
  const ShipInfoPanel item(item_address);
  const std::uint32_t left = item.left_bitmap().get();
  const std::uint32_t right = item.right_bitmap().get();
  if (left == 0 || right == 0) return;
  draw_bitmap(kPairLeft.x1, kPairLeft.y1, left);
  mark_dirty(kPairLeft.x1, kPairLeft.y1, kPairLeft.x2, kPairLeft.y2);
  draw_bitmap(kPairRight.x1, kPairRight.y1, right);
  mark_dirty(kPairRight.x1, kPairRight.y1, kPairRight.x2, kPairRight.y2);
}

void panel_draw_frame_element(std::uint32_t item_address) {
  const PanelSlotButton item(item_address);
  const PanelItemRect rect = item.rect();
  // The top row and left column keep what was on the screen: a box of (10, 20, 50, 40) is cleared
  // from (11, 21) to (50, 40).
  fill_rect(rect.left().get() + 1, rect.top().get() + 1, rect.right().get(), rect.bottom().get(),
            kSlotClearColour);
  const std::uint32_t bitmap =
      item.on().get() != 0 ? item.on_bitmap().get() : item.off_bitmap().get();
  if (bitmap == 0) return;
  draw_bitmap(rect.left().get(), rect.top().get(), bitmap);
  // The label follows the bitmap because it is drawn on top of it. Unlike draw_text_item, this
  // path does not save the text state.
  draw_slot_button_label(item);
  mark_dirty(rect);
}

void draw_slot_button_label(const PanelSlotButton& button) {
  const std::uint32_t label = button.label().get();
  if (label == 0) return;
  game_call<GameFn::select_font>(kPanelTextFont);
  const std::int32_t shift = button.mode().get() != 0 ? kSelectionLabelShift : 0;
  game_call<GameFn::draw_text_alt_entry>(button.label_x().get() + shift, button.label_y().get(),
                                         label);
}
