#include "game/interface/message_box.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/interface/dialog_root.h"
#include "game/interface/numbered_texts.h"
#include "game/interface/ui_control.h"

namespace {

// The icon is centred this far right of the group's left edge and below the
// button's top; the label starts half the dialog's unit plus this further
// right.
constexpr std::int32_t kMessageButtonIconX = 11, kMessageButtonIconY = 5;
constexpr std::int32_t kMessageButtonLabelX = 22;
// The button's redraw mark reaches this far above its top.
constexpr std::int32_t kMessageButtonMarkAbove = 4;

}  // namespace

std::int32_t draw_message_box_button(std::uint32_t button, std::uint32_t entry, std::uint32_t) {
  const UiControl control(button);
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
  const std::int32_t group =
      static_cast<std::int32_t>(
          game_call<GameFn::measure_text>(label, game_call<GameFn::strlen>(label))) +
      half_unit + kButtonGroupPadding;
  const std::int32_t x0 = control.left().get(), y0 = control.top().get();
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
