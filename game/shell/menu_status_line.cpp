/*
 * Draws the menu's status text centred across its control, in its own font, and marks the
 * control's rectangle dirty; with no text set, it draws nothing.
 */
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/ui_control.h"
#include "game/shell/menu_controls.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kMenuStatusFont = 3;
constexpr std::int32_t kStatusTextDown = 5;

}  // namespace

// The font change sits between saving and restoring the text state, so it does not leak into later
// drawing.
std::int32_t menu_status_draw(std::uint32_t control, std::uint32_t, std::uint32_t) {
  game_call<GameFn::save_text_state>();
  game_call<GameFn::select_font>(kMenuStatusFont);
  if (const std::uint32_t text = rd32(kMenuStatusText); text != 0) {
    const UiControl line(control);
    const std::int32_t x0 = line.left().get();
    const std::int32_t y0 = line.top().get();
    const std::int32_t x1 = line.right().get();
    const std::int32_t y1 = line.bottom().get();
    const auto width =
        static_cast<std::int32_t>(game_call<GameFn::measure_text>(text, guest_text_length(text)));
    // In a control from x 100 to 300, a text 80 wide starts at 100 + (200 - 80) / 2 = 160.
    game_call<GameFn::draw_text>(x0 + (x1 - x0 - width) / 2, y0 + kStatusTextDown, text);
    game_call<GameFn::mark_rect_dirty>(x0, y0, x1, y1);
  }
  game_call<GameFn::restore_text_state>();
  return kEventPassesOn;
}
