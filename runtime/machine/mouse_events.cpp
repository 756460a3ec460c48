// The delivery of the mouse driver's events to the handler that the game
// installed with function 0Ch, as the poll runs it.
#include "runtime/machine/function_table.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/mouse_driver.h"

namespace {

// Calls the handler for the next queued event that the mask lets through,
// dropping those passed over; false when the walk reached the end.
bool deliver_next_queued_event() {
  MouseDriverState& mouse = g_mouse_driver;
  MouseEventQueue& queue = mouse.queue;
  while (!queue.empty()) {
    const MouseEvent event = queue.front();
    queue.pop();
    const std::uint32_t wanted = event.events & mouse.event_mask;
    if (wanted != 0) {
      rt_call_mouse_handler(wanted, event.buttons);
      return true;
    }
  }
  return false;
}

}  // namespace

void rt_mouse_deliver_events() {
  MouseDriverState& mouse = g_mouse_driver;
  // A handler that polls gets no nested delivery.
  if (mouse.handler == 0 || mouse.delivering) return;
  mouse.delivering = true;

  MousePoint point;
  rt_mouse_position(point.x, point.y);
  const bool moved = point.x != mouse.reported.x || point.y != mouse.reported.y;
  if (moved && (mouse.event_mask & kMouseMoved) != 0) {
    mouse.reported = point;
    rt_call_mouse_handler(kMouseMoved, mouse.buttons);
  }
  // Each event is matched against the mask as it stands when the walk reaches
  // it: the handler may install another.
  while (mouse.handler != 0 && deliver_next_queued_event()) {
  }
  mouse.delivering = false;
}

void rt_call_mouse_handler(std::uint32_t events, std::uint32_t buttons) {
  MouseDriverState& mouse = g_mouse_driver;
  const GuestMapEntry* entry = rt_find_host_function(mouse.handler);
  if (entry == nullptr) {
    rt_log_printf("mouse: event handler %08x has no code\n", mouse.handler);
    mouse.handler = 0;
    return;
  }
  MousePoint point;
  rt_mouse_position(point.x, point.y);
  const GuestCpuState saved = g_cpu;

  // A far-call frame whose return comes back to the runtime.
  g_cpu.esp = ((g_cpu.esp - 64) & ~3u) - 8;
  wr32(g_cpu.esp, kMagicMouseHandlerReturn);
  wr32(g_cpu.esp + 4, kFlatCodeSelector);
  g_cpu.eax = events;
  g_cpu.ebx = buttons;
  g_cpu.ecx = static_cast<std::uint32_t>(point.x);
  g_cpu.edx = static_cast<std::uint32_t>(point.y);
  g_cpu.esi = 0;
  g_cpu.edi = 0;
  enter_game_function(entry->function);
  restore_cpu_state_keeping_x87(saved);
}
