/*
 * Applies one driver event to the mouse globals. The entry point saves the caller's CPU state,
 * loads the data selector, stores the position in pixels, then handles the event bits set in the
 * mask, buttons before movement, and restores the state. A movement redraws the cursor only when
 * video memory is free and the cursor is shown.
 */
#include "game/screen/mouse_event_handler.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/screen/frame_globals.h"
#include "game/screen/mouse_state.h"
#include "game/screen/timer_interrupt.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kMoved = 0x01;
constexpr std::uint32_t kLeftPressed = 0x02;
constexpr std::uint32_t kLeftReleased = 0x04;
constexpr std::uint32_t kRightPressed = 0x08;
constexpr std::uint32_t kRightReleased = 0x10;

enum class Button { left, right };

void record_press(Button button) {
  const std::uint32_t bit = rd32(button == Button::left ? kLeftButtonBit : kRightButtonBit);
  wr32(kButtonsHeld, rd32(kButtonsHeld) | bit);
  const std::uint32_t time = rd32(kGameClock);
  if (button == Button::left) {
    // The old time is moved along before it is overwritten; right presses leave this pair alone.
    wr32(kPreviousLeftPressTime, rd32(kLastLeftPressTime));
    wr32(kLastLeftPressTime, time);
  }
  wr32(kPressTimes, time);
  wr32(kPressTimes + 4 * bit, time);
  wr16(kLastPressedButton, static_cast<std::uint16_t>(bit - 1));
}

void record_release(Button button) {
  const std::uint32_t bit = rd32(button == Button::left ? kLeftButtonBit : kRightButtonBit);
  // Clears just this button: with both held (3), releasing the left leaves 2.
  wr32(kButtonsHeld, rd32(kButtonsHeld) & ~bit);
  const std::uint32_t time = rd32(kGameClock);
  wr32(kReleaseTimes, time);
  wr32(kReleaseTimes + 4 * bit, time);
  wr16(kLastReleasedButton, static_cast<std::uint16_t>(bit - 1));
}

void move_cursor(std::uint32_t x, std::uint32_t y) {
  if (rd32(kVideoBusy) != 0) {
    // The cursor position keeps its old value here; the new one is only in the last event
    // position.
    wr32(kCursorMovePending, 1);
    return;
  }
  wr32(kCursorX, x);
  wr32(kCursorY, y);
  if (rd32(kCursorHideCount) != 0) {
    wr32(kCursorMovePending, 1);
    return;
  }
  // String operations must run upwards while drawing; the restore at the handler's end brings the
  // caller's flag back.
  g_cpu.DF = 0;
  game_call<GameFn::remove_software_cursor>();
  game_call<GameFn::draw_software_cursor>();
}

}  // namespace

void mouse_event_handler() {
  const GuestCpuState caller = g_cpu;
  rt_load_segment(SegmentRegister::ds, rd16(kTimerDataSelectorWord));
  const std::uint32_t events = caller.eax;
  const std::uint32_t x = low_word(caller.ecx) / kUnitsPerPixel;
  const std::uint32_t y = low_word(caller.edx) / kUnitsPerPixel;
  wr32(kLastEventX, x);
  wr32(kLastEventY, y);
  // Presses come before releases, so an event with both bits of a button leaves it up.
  if ((events & kLeftPressed) != 0) record_press(Button::left);
  if ((events & kLeftReleased) != 0) record_release(Button::left);
  if ((events & kRightPressed) != 0) record_press(Button::right);
  if ((events & kRightReleased) != 0) record_release(Button::right);
  if ((events & kMoved) != 0) move_cursor(x, y);
  restore_cpu_state_keeping_x87(caller);
}
