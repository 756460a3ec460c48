// The border drag of a dialog: a press on a border strip puts two entries on
// the screen root that follow the pointer with an inverted outline drawn
// straight into video memory until the button is released; the dialog then
// moves once, by the outline's last offset.
#include "game/binding/game_function.h"
#include "game/interface/dialog_root.h"
#include "game/interface/modal_dialog.h"
#include "game/screen/frame_globals.h"
#include "game/shell/control_entries.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The outline of the dialog's absolute rectangle moved by (dx, dy); drawing
// it twice takes it away again.
void draw_drag_outline(const UiDialog& root, std::int32_t dx, std::int32_t dy) {
  game_call<GameFn::draw_xor_frame>(root.left().get() + dx, root.top().get() + dy,
                                    root.right().get() + dx, root.bottom().get() + dy);
}

// Keeps an offset along one axis so that the outline, widened by the limit
// words, stays within [0, extent).
std::int32_t clamp_drag_offset(std::int32_t offset, std::int32_t low, std::int32_t high,
                               std::int32_t low_limit, std::int32_t high_limit,
                               std::int32_t extent) {
  if (high + high_limit + offset < extent) {
    if (low + low_limit + offset < 0) return -(low + low_limit);
    return offset;
  }
  return extent - high - high_limit - 1;
}

}  // namespace

std::int32_t dialog_drag_start(std::uint32_t, std::uint32_t entry, std::uint32_t event) {
  const std::uint32_t dialog = UiHandler(entry).caller_value().get();
  const UiDialog root(dialog);
  root.drag_move_id().set(
      add_control_entry(kScreenRoot, kMouseHeldHandler, dialog, GameFn::dialog_drag_move));
  root.drag_end_id().set(
      add_control_entry(kScreenRoot, kReleaseHandler, dialog, GameFn::dialog_drag_end));
  root.press_x().set(UiEvent(event).mouse_x().get());
  root.press_y().set(UiEvent(event).mouse_y().get());
  game_call<GameFn::mouse_input_hide_cursor>(event);
  draw_drag_outline(root, 0, 0);
  root.drag_dx().set(0);
  root.drag_dy().set(0);
  wr32(kDialogFrozen, 1);
  return kEventConsumed;
}

std::int32_t dialog_drag_move(std::uint32_t, std::uint32_t entry, std::uint32_t event) {
  const UiDialog root(UiHandler(entry).caller_value().get());
  const std::int32_t dx = clamp_drag_offset(
      UiEvent(event).mouse_x().get() - root.press_x().get(), root.left().get(), root.right().get(),
      root.limit_left().get(), root.limit_right().get(), rds32(kScreenPitch));
  const std::int32_t dy = clamp_drag_offset(
      UiEvent(event).mouse_y().get() - root.press_y().get(), root.top().get(), root.bottom().get(),
      root.limit_top().get(), root.limit_bottom().get(), rds32(kScreenHeight));
  draw_drag_outline(root, root.drag_dx().get(), root.drag_dy().get());
  root.drag_dx().set(dx);
  root.drag_dy().set(dy);
  draw_drag_outline(root, dx, dy);
  return kEventConsumed;
}

std::int32_t dialog_drag_end(std::uint32_t, std::uint32_t entry, std::uint32_t event) {
  const std::uint32_t dialog = UiHandler(entry).caller_value().get();
  const UiDialog root(dialog);
  game_call<GameFn::control_remove_handler>(kScreenRoot, root.drag_move_id().get());
  game_call<GameFn::control_remove_handler>(kScreenRoot, root.drag_end_id().get());

  root.add_flags(kControlRedrawMoved);
  const std::uint32_t flags = root.flags().get();
  invalidate_behind_dialog(root);
  root.flags().set(flags);
  for (std::uint32_t child = game_call<GameFn::control_get_last_child>(dialog); child != 0;
       child = game_call<GameFn::control_get_previous>(child))
    UiControl(child).add_flags(kControlRedrawMoved);

  const std::int32_t dx = root.drag_dx().get(), dy = root.drag_dy().get();
  draw_drag_outline(root, dx, dy);
  root.place_x0().set(static_cast<std::int16_t>(root.place_x0().get() + dx));
  root.place_x1().set(static_cast<std::int16_t>(root.place_x1().get() + dx));
  root.place_y0().set(static_cast<std::int16_t>(root.place_y0().get() + dy));
  root.place_y1().set(static_cast<std::int16_t>(root.place_y1().get() + dy));
  wr32(kDialogFrozen, 0);
  game_call<GameFn::mouse_input_show_cursor>(event);
  return kEventConsumed;
}
