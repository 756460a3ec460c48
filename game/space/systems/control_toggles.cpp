/*
 * Stores a new computer-control byte in one of two screen records, chosen by the screen code, and
 * has that screen's toggle redrawn. Each branch reads its screen pointer at the time of the call
 * and returns quietly when it is null, so only a code that names neither screen reaches the trace
 * at the end.
 */
#include "game/space/systems/control_toggles.h"

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// The trace of an unknown screen code: its format, the function's and the
// source's names and the line.
constexpr std::uint32_t kUnknownScreenFormat = 0x4F8EED;
constexpr std::uint32_t kUnknownScreenFunction = 0x4F8EDB;
constexpr std::uint32_t kUnknownScreenSource = 0x4F8EC8;
constexpr std::uint32_t kUnknownScreenLine = 1397;

}  // namespace

void space_refresh_screen_panel(std::uint32_t screen, std::uint8_t value) {
  if (screen == static_cast<std::uint32_t>(kMode7SpaceScreen)) {
    const Mode7Screen mode7(kMode7ScreenPointer.get());
    if (mode7.address() == 0) return;
    mode7.computer_control().set(value);
    game_call<GameFn::mode7_refresh_control_toggle>(mode7.toggle_item().get());
    return;
  }
  if (screen == static_cast<std::uint32_t>(kMode9SpaceScreen)) {
    const Mode9Screen mode9(kMode9ScreenPointer.get());
    if (mode9.address() == 0) return;
    mode9.computer_control().set(value);
    // The byte above is stored even when the redraw is skipped here.
    if (mode9.not_set_up().get() == 0)
      game_call<GameFn::mode9_refresh_control_toggle>(mode9.toggle_item().get());
    return;
  }
  game_call<GameFn::debug_printf>(kUnknownScreenFormat, kUnknownScreenFunction,
                                  kUnknownScreenSource, kUnknownScreenLine);
}
