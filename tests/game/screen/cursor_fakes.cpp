/*
 * Replaces the software cursor's two drawing routines with fakes that keep the drawn flag and a
 * text log, while the real mouse handler receives movements. Tests call install once the guest
 * machine is set up, then move_pointer, and read the results from screen_log.
 */
#include "tests/game/screen/cursor_fakes.h"

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/screen/mouse_state.h"
#include "game/screen/timer_interrupt.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/host_pointer.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/software_interrupt.h"

namespace {

constexpr std::uint32_t kMovedBit = 1;

// Overwrites the general registers except esp, so a caller that counts on one surviving the call
// goes wrong visibly.
void change_every_register() {
  for (std::uint32_t* reg :
       {&g_cpu.eax, &g_cpu.ecx, &g_cpu.edx, &g_cpu.ebx, &g_cpu.ebp, &g_cpu.esi, &g_cpu.edi})
    *reg = 0x77777777;
}

void fake_remove_software_cursor() {
  // A call with the cursor already removed logs nothing, so the log shows real changes of state.
  if (rd32(kCursorDrawn) != 0) {
    wr32(kCursorDrawn, 0);
    screen_log().push_back("remove");
  }
  change_every_register();
}

void fake_draw_software_cursor() {
  if (rd32(kCursorDrawn) == 0) {
    wr32(kCursorDrawn, 1);
    screen_log().push_back("draw " + std::to_string(rd32(kCursorX)) + "," +
                           std::to_string(rd32(kCursorY)));
  }
  change_every_register();
}

}  // namespace

std::vector<std::string>& screen_log() {
  static std::vector<std::string> log;
  return log;
}

void CursorFakes::install() {
  // The log is static and outlives a test, so old entries must go first.
  screen_log().clear();
  fakes_.install(GameFn::remove_software_cursor, &game_function<&fake_remove_software_cursor>);
  fakes_.install(GameFn::draw_software_cursor, &game_function<&fake_draw_software_cursor>);
  wr16(kTimerDataSelectorWord, kFlatDataSelector);
  const GuestCpuState caller = g_cpu;
  // Function 0Ch takes the event mask in cx and the handler's address in edx.
  g_cpu.eax = 0x000C;
  g_cpu.ecx = kMovedBit;
  g_cpu.edx = guest_address_of(GameFn::mouse_event_handler);
  rt_software_interrupt(0x33, 0);
  // Undoes the register changes made for the driver call.
  restore_cpu_state_keeping_x87(caller);
  wr32(kCursorDrawn, 1);
  wr32(kCursorX, 20);
  wr32(kCursorY, 30);
  wr32(kCursorHideCount, 0);
}

void CursorFakes::move_pointer(int x, int y) {
  g_host_pointer.x = x;
  g_host_pointer.y = y;
  request_poll();
}
