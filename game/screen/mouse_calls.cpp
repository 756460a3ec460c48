/*
 * Turns requests in pixels into int 33h calls: parameters go into the low words of the guest
 * registers, the interrupt is raised, and answers are read back from the same registers. The entry
 * points work under a KeptRegisters, so the helpers overwrite registers freely. Set-up resets the
 * driver first, then installs the handler, ranges, ratio and position. The button queries join the
 * driver's counts with the times and last-button numbers that the event handler stores.
 */
#include "game/screen/mouse_calls.h"

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/frame_globals.h"
#include "game/screen/mouse_state.h"
#include "game/screen/pc_interrupts.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint16_t kResetDriver = 0x0000;
constexpr std::uint16_t kSetPosition = 0x0004;
constexpr std::uint16_t kButtonPresses = 0x0005;
constexpr std::uint16_t kButtonReleases = 0x0006;
constexpr std::uint16_t kHorizontalRange = 0x0007;
constexpr std::uint16_t kVerticalRange = 0x0008;
constexpr std::uint16_t kInstallEventHandler = 0x000C;
constexpr std::uint16_t kMickeyRatio = 0x000F;
constexpr std::uint16_t kDriverInformation = 0x0024;

constexpr std::uint32_t kNoDriver = 0xFFFFFFFF;
// Movement, left press and release, right press and release.
constexpr std::uint16_t kHandledEvents = 0x001F;
// The driver takes mickeys per 8 of its units, which make one pixel here, so 1 gives a pixel of
// travel per mickey.
constexpr std::uint16_t kOneMickeyPerPixel = 1;

constexpr std::uint32_t kLeftFlag = 1;
constexpr std::uint32_t kRightFlag = 2;

// The product is cut to 16 bits: 639 becomes 5112, 8191 becomes 65528, and 8192 wraps to 0.
std::uint16_t driver_units(std::uint32_t pixels) {
  return static_cast<std::uint16_t>(pixels * kUnitsPerPixel);
}
// Ignores the register's upper half and rounds down, so 5119 gives 639.
std::uint16_t pixels_of(std::uint32_t driver_register) {
  return static_cast<std::uint16_t>(low_word(driver_register) / kUnitsPerPixel);
}

// int 33h with ax = `function`, cx and dx as given.
void mouse_driver(std::uint16_t function, std::uint16_t cx, std::uint16_t dx) {
  set_low_word(g_cpu.eax, function);
  set_low_word(g_cpu.ecx, cx);
  set_low_word(g_cpu.edx, dx);
  raise_mouse_interrupt();
}

std::uint16_t call_driver_reset() {
  set_low_word(g_cpu.eax, kResetDriver);
  raise_mouse_interrupt();
  return low_word(g_cpu.eax);
}

void install_event_handler() {
  // The driver takes the handler as a far address in es:edx, so es gets the code selector; edx is
  // set whole because the offset is 32 bits wide.
  rt_load_segment(SegmentRegister::es, g_cpu.cs);
  set_low_word(g_cpu.eax, kInstallEventHandler);
  set_low_word(g_cpu.ecx, kHandledEvents);
  g_cpu.edx = guest_address_of(GameFn::mouse_event_handler);
  raise_mouse_interrupt();
}

void record_driver_irq() {
  set_low_word(g_cpu.eax, kDriverInformation);
  raise_mouse_interrupt();
  const std::uint8_t irq = low_byte(g_cpu.ecx);
  // An answer of 0 leaves the mask as it was; IRQ 12 stores 0x1000. The & 31 keeps the shift below
  // the word's width.
  if (irq != 0) wr32(kMouseIrqMask, 1u << (irq & 31));
}

// The presses or the releases: the driver function that counts them, the
// last button that did it and the game-clock times of it (any button; + 4 x
// bit: the button with that bit).
struct ButtonEvents {
  std::uint16_t function;
  std::uint32_t last_button;
  std::uint32_t times;
};
constexpr ButtonEvents kPresses{kButtonPresses, kLastPressedButton, kPressTimes};
constexpr ButtonEvents kReleases{kButtonReleases, kLastReleasedButton, kReleaseTimes};

// Asks the driver for one button's count, which it then resets; cx and dx
// answer the position of the button's last event.
std::uint16_t driver_count(const ButtonEvents& events, std::uint32_t button) {
  set_low_word(g_cpu.eax, events.function);
  set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(button));
  raise_mouse_interrupt();
  return low_word(g_cpu.ebx);
}

std::uint32_t query_buttons(const ButtonEvents& events, std::uint32_t flags, std::uint32_t x_out,
                            std::uint32_t y_out, std::uint32_t time_out) {
  const KeptRegisters kept;
  std::uint16_t count = 0;
  std::uint32_t time = 0;
  if ((flags & (kLeftFlag | kRightFlag)) == (kLeftFlag | kRightFlag)) {
    // Each query overwrites cx and dx, so the button that acted last is asked last: with last = 1,
    // button 0 is asked first, then 1.
    const std::uint16_t last = rd16(events.last_button);
    count = driver_count(events, last ^ 1u);
    count = static_cast<std::uint16_t>(count + driver_count(events, last));
    time = rd32(events.times);
  } else if ((flags & (kLeftFlag | kRightFlag)) != 0) {
    const std::uint32_t bit = rd32((flags & kLeftFlag) != 0 ? kLeftButtonBit : kRightButtonBit);
    // For the right button, bit 2, this asks for button 1 and reads the time at times + 8.
    count = driver_count(events, bit - 1);
    time = rd32(events.times + 4 * bit);
  } else {
    return 0;
  }
  // Read while ecx and edx still hold the last driver answer; kept puts the caller's values back
  // on return.
  wr16(x_out, pixels_of(g_cpu.ecx));
  wr16(y_out, pixels_of(g_cpu.edx));
  wr32(time_out, time);
  return count;
}

}  // namespace

std::uint32_t init_mouse() {
  const KeptRegisters kept;
  if (call_driver_reset() == 0) return kNoDriver;
  install_event_handler();
  const std::int32_t width = rds32(kScreenPitch);
  const std::int32_t height = rds32(kScreenHeight);
  // Both ends belong to the range, so a width of 640 gives 0 to 639.
  game_call<GameFn::mouse_set_x_range>(0, width - 1);
  game_call<GameFn::mouse_set_y_range>(0, height - 1);
  mouse_driver(kMickeyRatio, kOneMickeyPerPixel, kOneMickeyPerPixel);
  game_call<GameFn::mouse_set_position>(width / 2, height / 2);
  record_driver_irq();
  return 0;
}

std::uint16_t mouse_call() {
  const KeptRegisters kept;
  return call_driver_reset();
}

void mouse_set_x_range(std::uint32_t min, std::uint32_t max) {
  const KeptRegisters kept;
  mouse_driver(kHorizontalRange, driver_units(min), driver_units(max));
}

void mouse_set_y_range(std::uint32_t min, std::uint32_t max) {
  const KeptRegisters kept;
  mouse_driver(kVerticalRange, driver_units(min), driver_units(max));
}

void mouse_set_position(std::uint32_t x, std::uint32_t y) {
  const KeptRegisters kept;
  // Hidden first, so that a movement event arriving meanwhile only stores its position and marks a
  // move pending.
  game_call<GameFn::hide_mouse_cursor>();
  wr32(kCursorX, low_word(x));
  wr32(kCursorY, low_word(y));
  mouse_driver(kSetPosition, driver_units(x), driver_units(y));
  game_call<GameFn::show_mouse_cursor>();
}

std::uint32_t mouse_button_presses(std::uint32_t flags, std::uint32_t x_out, std::uint32_t y_out,
                                   std::uint32_t time_out) {
  return query_buttons(kPresses, flags, x_out, y_out, time_out);
}

std::uint32_t mouse_button_releases(std::uint32_t flags, std::uint32_t x_out, std::uint32_t y_out,
                                    std::uint32_t time_out) {
  return query_buttons(kReleases, flags, x_out, y_out, time_out);
}
