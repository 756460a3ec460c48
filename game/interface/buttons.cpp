/*
 * Creates push buttons and supplies the three routines behind their four control entries. A press
 * shows the pressed picture, waits, runs the callback and then releases the button if it still
 * exists. The callback travels in the press entry's caller value, and the `pressed` field carries
 * the state from the press to the draw.
 */
#include "game/interface/buttons.h"

#include "game/binding/game_function.h"
#include "game/interface/control_tree.h"
#include "game/shell/control_entries.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The values of the two hover entries: pointer entered, pointer left.
constexpr std::uint32_t kHoverEntered = 0;
constexpr std::uint32_t kHoverLeft = 1;

}  // namespace

std::uint32_t create_button(std::uint32_t address, std::uint32_t parent, std::int32_t rx0,
                            std::int32_t ry0, std::int32_t rx1, std::int32_t ry1,
                            std::uint32_t normal, std::uint32_t pressed, std::uint32_t inactive,
                            std::uint32_t on_click) {
  game_call<GameFn::create_control>(address, parent, rx0, ry0, rx1, ry1, 0u);
  const UiButton button(address);
  button.normal_picture().set(normal);
  button.pressed_picture().set(pressed);
  button.inactive_picture().set(inactive);
  button.pressed().set(0);
  button.cursor_depth().set(
      static_cast<std::int32_t>(game_call<GameFn::push_pop_cursor>(kCursorDepthQuery)));

  const struct {
    std::uint8_t kind;
    std::uint32_t value;
    GameFn routine;
  } entries[] = {{kDrawHandler, address, GameFn::button_draw},
                 {kMouseEventHandler, on_click, GameFn::button_press},
                 {kEnterHandler, kHoverEntered, GameFn::button_hover},
                 {kLeaveHandler, kHoverLeft, GameFn::button_hover}};
  for (const auto& e : entries) add_control_entry(address, e.kind, e.value, e.routine);
  return address;
}

std::int32_t button_draw(std::uint32_t address, std::uint32_t, std::uint32_t) {
  const UiButton button(address);
  const bool inactive = button.has(kControlDisabled);
  const bool pressed = button.pressed().get() != 0;
  // Inactive wins over pressed, so a disabled button keeps its inactive picture even during a
  // press.
  const std::uint32_t picture = inactive  ? button.inactive_picture().get()
                                : pressed ? button.pressed_picture().get()
                                          : button.normal_picture().get();
  const std::int32_t x0 = button.left().get(), y0 = button.top().get();
  if (picture != 0) game_call<GameFn::draw_bitmap_keyed>(x0, y0, picture);
  game_call<GameFn::mark_rect_dirty>(x0, y0, std::int32_t{button.right().get()},
                                     std::int32_t{button.bottom().get()});
  // A press waits right after this draw, so the picture is flushed now; otherwise it might not
  // show until the wait and the callback were over.
  if (!inactive && pressed) {
    button.add_flags(kControlRedraw);
    game_call_named_entry<GameFn::N_hr_flush>();
  }
  return kEventPassesOn;
}

std::int32_t button_press(std::uint32_t address, std::uint32_t entry, std::uint32_t event) {
  const UiButton button(address);
  button.pressed().set(1);
  game_call<GameFn::button_draw>(address, entry, event);
  game_call<GameFn::wait_tenths>(1u);
  // Taken before the callback so that a change can be noticed afterwards; only then is the button
  // looked up, and a button that is gone is not written to.
  const std::uint64_t generation = control_table_generation();
  const auto result = static_cast<std::int32_t>(
      game_call_address(UiHandler(entry).caller_value().get(), address, entry, event));
  // A callback that took its button away leaves nothing to draw.
  if (control_table_generation() != generation && !control_is_live(address)) return result;
  button.pressed().set(0);
  // Only a negative result draws the released button here; any other goes back to the caller
  // without a draw.
  if (result < 0) game_call<GameFn::button_draw>(address, entry, 0u);
  return result;
}

std::int32_t button_hover(std::uint32_t, std::uint32_t entry, std::uint32_t) {
  // Any value but 0 pops, so each enter needs its leave to keep the cursor stack level.
  const std::int32_t change =
      UiHandler(entry).caller_value().get() == kHoverEntered ? kCursorPush : kCursorPop;
  game_call<GameFn::push_pop_cursor>(change);
  return kEventPassesOn;
}
