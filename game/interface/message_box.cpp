/*
 * Lays out a wrapped text with a row of equal buttons, draws the buttons, and opens and closes the
 * box with a portrait and voice around them. The layout runs in one direction: text and labels are
 * measured, the panel is made from the result, then the controls are placed inside it and the
 * whole is put on the screen. Buttons hang on the text area, which hangs on the dialog, and the
 * drawing relies on that depth. A press answers the button's index through the menu's row handler.
 * Opening pushes the cursor and may start a voice; closing undoes both.
 */
#include "game/interface/message_box.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/interface/dialog_root.h"
#include "game/interface/dialog_text_panel.h"
#include "game/interface/modal_dialog.h"
#include "game/interface/numbered_texts.h"
#include "game/records/ui_control.h"
#include "game/shell/control_entries.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The icon is centred this far right of the group's left edge and below the
// button's top; the label starts half the dialog's unit plus this further
// right.
constexpr std::int32_t kMessageButtonIconX = 11, kMessageButtonIconY = 5;
constexpr std::int32_t kMessageButtonLabelX = 22;
// The button's redraw mark reaches this far above its top.
constexpr std::int32_t kMessageButtonMarkAbove = 4;
// The row of buttons under the text: its height, and how far above the text
// area's bottom the buttons start.
constexpr std::int32_t kMessageButtonRowHeight = 20;
constexpr std::int32_t kMessageButtonTop = 21;

// The label group's width beside a label of this width.
std::int32_t button_group_width(const UiDialog& box, std::int32_t label_width) {
  // A label of 60 with a unit of 16 makes 60 + 8 + 33 = 101. The label starts at 8 + 22 = 30 in
  // the group, which leaves 11 free on its right.
  return label_width + box.unit().get() / 2 + kButtonGroupPadding;
}

// The width is that of the font selected at the time, so callers select the dialog's font first.
std::int32_t measure_label(std::uint32_t label) {
  return static_cast<std::int32_t>(
      game_call<GameFn::measure_text>(label, game_call<GameFn::strlen>(label)));
}

}  // namespace

// The field for the lines is passed in because the two dialogs keep it at different offsets, 132
// and 328.
void build_labelled_text_panel(const UiDialog& dialog, GuestField<std::uint32_t> lines,
                               std::int32_t x, std::int32_t y, std::uint32_t text,
                               std::uint32_t labels, bool portrait, GameFn owner) {
  // Margins and line gap are set before the text is measured, since the measuring is given the
  // dialog and not these values.
  dialog.left_margin().set(kDialogLeftMargin);
  dialog.right_margin().set(dialog.unit().get());
  dialog.top_margin().set(dialog.line_height().get());
  dialog.bottom_margin().set(dialog.line_height().get());
  dialog.line_gap().set(dialog.line_height().get() / 2);
  lines.set(game_call<GameFn::wrap_text_lines>(text, static_cast<std::int16_t>(dialog.unit().get()),
                                               kDialogWrapWidth));
  TextExtent extent = measure_dialog_lines(dialog, lines.get());
  // The button row is added after the short-text adjustment, so that step sees the height of the
  // text alone.
  extent.height = raise_short_text_margin(dialog, extent.height) + kMessageButtonRowHeight;

  // The buttons share the text's width, or widen the text to their own; no
  // labels make no buttons.
  std::int32_t label_width = 0, count = 0;
  // The array is read up to its first zero word, so it must end in one even when it holds no
  // labels.
  for (std::uint32_t label = labels; rd32(label) != 0; label += 4, ++count)
    label_width = std::max(label_width, measure_label(rd32(label)));
  std::int32_t button_width = button_group_width(dialog, label_width);
  // No labels must be caught first, as the next branch divides by the count. Two buttons of 101
  // under a text of 300 grow to 150 each; three of them under 250 keep 101 and widen the text to
  // 303. A division that leaves a rest leaves those pixels free at the right.
  if (count == 0)
    button_width = 0;
  else if (count * button_width <= extent.width)
    button_width = extent.width / count;
  else
    extent.width = count * button_width;

  const auto [inner_width, inner_height] = make_text_panel(dialog, extent);

  std::uint32_t area = 0;
  if (portrait) {
    area = add_portrait_and_text_area(dialog, inner_width, inner_height, owner);
  } else {
    add_portrait_box(dialog, inner_height, owner);
    area = add_text_area(dialog, inner_width, inner_height, owner);
  }
  // The area's draw handler holds the address of the wrapped lines, so they may be freed only when
  // the dialog is being taken down.
  add_control_entry(area, kDrawHandler, lines.get(), GameFn::draw_dialog_text_lines);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t label = rd32(labels + 4 * static_cast<std::uint32_t>(i));
    const std::int32_t left = i * button_width + dialog.left_margin().get();
    const std::uint32_t button = allocate_dialog_control(owner);
    game_call<GameFn::create_control>(button, area, left, inner_height - kMessageButtonTop,
                                      left + button_width, inner_height, 0u);
    add_control_entry(button, kEnterHandler, label, GameFn::draw_message_box_button);
    add_control_entry(button, kLeaveHandler, label, GameFn::draw_message_box_button);
    // The index is the value the press handler answers, and as it is 0 or more it ends the loop:
    // the third label answers 2. The other entries hold the label's address, so the strings must
    // outlast the dialog, while the array is read only here.
    add_control_entry(button, kMouseEventHandler, static_cast<std::uint32_t>(i),
                      GameFn::menu_item_choose);
    add_control_entry(button, kDrawHandler, label, GameFn::draw_message_box_button);
  }
  place_text_dialog(dialog, x, y, inner_width, inner_height);
}

std::int32_t draw_message_box_button(std::uint32_t button, std::uint32_t entry, std::uint32_t) {
  const UiControl control(button);
  // Two steps up: from the button to the text area, and from there to the dialog that holds the
  // font and unit.
  const UiDialog box(game_call<GameFn::control_get_parent>(
      game_call<GameFn::control_get_parent>(button)));
  game_call<GameFn::save_text_state>();
  const UiHandler handler(entry);
  const std::uint8_t kind = handler.kind().get();
  const bool highlighted = kind == kEnterHandler   ? true
                           : kind == kLeaveHandler ? false
                                                   : control.has(kControlHover);
  game_call<GameFn::select_font>(box.font().get() + (highlighted ? 1 : 0));

  const std::uint32_t label = handler.caller_value().get();
  const std::int32_t half_unit = box.unit().get() / 2;
  const std::int32_t group = button_group_width(box, measure_label(label));
  const std::int32_t x0 = control.left().get(), y0 = control.top().get();
  // A button from 20 to 170 with a group of 101 starts it at (170 - 101 - 20) / 2 + 20 = 44. A
  // group wider than its button would give a negative offset, so it starts at the button's left
  // edge instead.
  const std::int32_t left = std::max((control.right().get() - group - x0) / 2, 0) + x0;
  game_call<GameFn::draw_picture_clipped>(
      left + kMessageButtonIconX, y0 + kMessageButtonIconY,
      game_call<GameFn::get_bundle_item>(NumberedTexts::interface_bundle.get(),
                                         highlighted ? kButtonIconHighlighted : kButtonIconNormal));
  game_call<GameFn::draw_text>(left + half_unit + kMessageButtonLabelX, y0, label);
  game_call<GameFn::mark_rect_dirty>(x0, y0 - kMessageButtonMarkAbove, control.right().get(),
                                     control.bottom().get());
  game_call<GameFn::restore_text_state>();
  return kEventPassesOn;
}

std::uint32_t open_message_box(std::uint32_t record, std::int32_t x, std::int32_t y,
                               std::uint32_t text, std::uint32_t labels, std::int32_t portrait,
                               std::uint32_t voice) {
  const std::uint32_t root =
      game_call<GameFn::create_dialog_root>(record, kScreenRoot, x, y, kDialogFrameStyle);
  // The portrait call answers the address of the sprite inside the record, so the box is found by
  // stepping back over the offset.
  const MessageBox box(create_portrait_sprite(root, portrait) - kPortraitSpriteOffset);
  const std::uint32_t sprite = box.address() + kPortraitSpriteOffset;
  // The field reads as no voice until the box is built and the voice is started below.
  box.voice().set(0);
  game_call<GameFn::sprite_set_sequence>(sprite, 0);
  game_call<GameFn::sprite_show>(sprite);
  // The portrait's layer is reckoned from the box's own, so it keeps its place relative to the box
  // whatever layer that has.
  game_call<GameFn::control_set_layer>(
      sprite, static_cast<std::int32_t>(game_call<GameFn::control_get_layer>(box.address())) -
                  kPortraitLayerInFront);

  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(box.font().get());
  build_labelled_text_panel(box, box.lines(), x, y, text, labels, true, GameFn::open_message_box);
  box.voice().set(start_dialog_voice(voice));
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::push_pop_cursor>(kCursorPush);
  return box.address();
}

std::uint32_t close_message_box(std::uint32_t record) {
  const MessageBox box(record);
  // Zero means that no voice is held, so there is nothing to release.
  if (const std::uint32_t voice = box.voice().get(); voice != 0)
    game_call<GameFn::sound_release>(voice);
  // The dialog loop calls this address during its passes while it is not zero. Clearing it keeps a
  // later loop from calling it for a box that is gone.
  wr32(kDialogPassCallback, 0);
  game_call<GameFn::free_text_lines>(box.lines().get());
  game_call<GameFn::push_pop_cursor>(kCursorPop);
  // The sprite lies inside the box's record, so it is deleted before the root is closed. Its
  // answered address is turned back into the box's by the same offset as on opening.
  const std::uint32_t sprite =
      game_call<GameFn::sprite_delete>(box.address() + kPortraitSpriteOffset, 0u);
  return game_call<GameFn::close_dialog_root>(sprite - kPortraitSpriteOffset);
}
