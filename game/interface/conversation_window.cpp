#include "game/interface/conversation_window.h"

#include "game/binding/game_function.h"
#include "game/interface/dialog_root.h"
#include "game/interface/numbered_texts.h"
#include "game/interface/ui_control.h"
#include "runtime/machine/guest_memory.h"

std::uint32_t set_conversation_anchor(std::uint32_t x, std::uint32_t y, std::uint32_t sprite) {
  ConversationSettings::anchor_x.set(static_cast<std::int16_t>(x));
  ConversationSettings::anchor_y.set(static_cast<std::int16_t>(y));
  ConversationSettings::anchor_sprite.set(sprite);
  return sprite;
}

std::int32_t set_conversation_layout(std::uint32_t sprite, std::int32_t speaker) {
  ConversationSettings::layout_sprite.set(sprite);
  ConversationSettings::layout_speaker.set(speaker);
  return speaker;
}

std::int32_t draw_dialog_text_lines(std::uint32_t area, std::uint32_t entry, std::uint32_t) {
  const UiControl control(area);
  const UiDialog dialog(game_call<GameFn::control_get_parent>(area));
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(dialog.font().get());
  const std::int32_t x = control.left().get() + dialog.left_margin().get();
  std::int32_t y = control.top().get() + dialog.top_margin().get();
  for (std::uint32_t line = UiHandler(entry).caller_value().get(); rd32(line) != 0; line += 4) {
    game_call<GameFn::draw_text>(x, y, rd32(line));
    y += dialog.line_height().get() + dialog.line_gap().get();
  }
  game_call<GameFn::mark_rect_dirty>(control.left().get(), control.top().get(),
                                     control.right().get(), control.bottom().get());
  game_call<GameFn::restore_text_state>();
  return kEventPassesOn;
}

std::int32_t draw_portrait_frame(std::uint32_t frame, std::uint32_t entry, std::uint32_t) {
  const UiControl control(frame);
  const std::int32_t x0 = control.left().get(), y0 = control.top().get();
  game_call<GameFn::draw_picture_clipped>(
      x0 + kPortraitFrameCentre, y0 + kPortraitFrameCentre,
      game_call<GameFn::get_bundle_item>(NumberedTexts::interface_bundle.get(), kPortraitFrameItem));
  game_call<GameFn::sprite_set_position>(UiHandler(entry).caller_value().get(), x0 + kPortraitFootX,
                                         y0 + kPortraitFootY, 0);
  return kEventPassesOn;
}
