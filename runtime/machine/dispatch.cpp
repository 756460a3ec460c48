#include "runtime/machine/dispatch.h"

#include <cstring>

#include "runtime/machine/function_table.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dispatch_map_index.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"

void (*g_sos_timer_callback_service)() = nullptr;

namespace {

GuestMapIndex g_map;
const HookEntry* g_hooks = nullptr;
GuestMapEntry g_program_entry{0, GameFn::program_start};
bool g_program_entry_bound = false;
GameBinder g_game_binder = nullptr;

// The program's entry overrides what the map binds at its address.
bool is_program_entry(std::uint32_t guest_address) {
  return g_program_entry_bound && guest_address == g_program_entry.guest_address;
}

inline const GuestMapEntry* bound_entry(std::uint32_t guest_address) {
  return is_program_entry(guest_address) ? &g_program_entry : g_map.find(guest_address);
}

// Enters the function bound at `target`; false when none is.
bool enter_bound_function(std::uint32_t target) {
  const GameFn* function =
      is_program_entry(target) ? &g_program_entry.function : g_map.function_at(target);
  if (function == nullptr) return false;
  enter_game_function(*function);
  return true;
}

// Control that reaches a magic address has returned to the runtime: a return
// that a computed jump handed on is settled, and nothing may inherit it (not
// even a handler that the default timer handler delivers to).
void leave_to_magic(unsigned n, std::uint32_t frame_bytes) {
  g_pending_return = 0;
  rt_default_vector_handler(n);
  g_cpu.esp += frame_bytes;
}

// A magic target stands for the default handler of an interrupt vector, which
// returns at once: run it and take the frame that reached it off the stack.
bool served_by_default_handler(std::uint32_t target, std::uint32_t frame_bytes) {
  if (!is_magic_address(target)) return false;
  leave_to_magic(magic_number(target), frame_bytes);
  return true;
}

constexpr std::uint32_t kNearReturnFrame = 4;
constexpr std::uint32_t kFarReturnFrame = 8;
constexpr std::uint32_t kInterruptFrame = 12;

}  // namespace

void rt_set_game_binder(GameBinder binder) { g_game_binder = binder; }

void rt_bind_guest_map() {
  if (g_game_binder != nullptr) g_game_binder();
  g_map = GuestMapIndex({kGuestMap, kGuestMapCount});
  g_hooks = kHookTable;
}

void rt_unbind_guest_map() {
  g_map = GuestMapIndex();
  g_hooks = nullptr;
  g_program_entry_bound = false;
}

void rt_bind_program_entry(std::uint32_t guest_address) {
  g_program_entry.guest_address = guest_address;
  g_program_entry_bound = true;
}

const GuestMapEntry* rt_find_host_function(std::uint32_t guest_address) {
  return bound_entry(guest_address);
}

namespace {

// Every case of a call through a computed address.
[[gnu::noinline]] void call_indirect_in_full(std::uint32_t target, std::uint32_t site) {
  rt_poll_if_requested();
  if (served_by_default_handler(target, kNearReturnFrame)) return;
  if (!enter_bound_function(target))
    rt_fatal("call to unknown code %08x from %08x", target, site);
}

}  // namespace

// The common case goes straight to the function that the index gives: no
// poll pending and a target that the map binds (never a magic address: the
// map holds only addresses in the game's code) other than the program's
// entry. It keeps a call through the map close to a direct call.
GameCallResult rt_call_indirect_with(std::uint32_t target, std::uint32_t site, std::uint32_t esp) {
  const GameFn* function = g_map.function_at(target);
  if (function != nullptr && g_poll_flag.load(std::memory_order_relaxed) == 0 &&
      !is_program_entry(target)) [[likely]]
    return call_game_function(*function, esp);
  take_stack(esp);
  call_indirect_in_full(target, site);
  return {g_cpu.esp, g_cpu.eax};
}

void rt_call_indirect(std::uint32_t target, std::uint32_t site) {
  g_cpu.esp = rt_call_indirect_with(target, site, g_cpu.esp).esp;
}

void rt_jump_indirect(std::uint32_t target, std::uint32_t site) {
  if (served_by_default_handler(target, kInterruptFrame)) return;
  if (!enter_bound_function(target))
    rt_fatal("jump to unknown code %08x from %08x", target, site);
}

void rt_return_indirect(std::uint32_t target, std::uint32_t site) {
  if (target == kMagicSosTimerCallback) {
    g_pending_return = 0;
    if (g_sos_timer_callback_service != nullptr) g_sos_timer_callback_service();
    g_cpu.esp += kFarReturnFrame;
    return;
  }
  if (served_by_default_handler(target, kInterruptFrame)) return;
  rt_call_indirect(target, site);
}

void rt_return_to_magic(std::uint32_t target) {
  leave_to_magic(magic_number(target), kInterruptFrame);
}

void rt_call_guest(std::uint32_t guest_address) {
  const GuestMapEntry* entry = rt_find_host_function(guest_address);
  if (entry == nullptr) rt_fatal("rt_call_guest: no function at %08x", guest_address);
  g_cpu.esp -= 4;
  wr32(g_cpu.esp, kMagicGuestCallReturn);
  enter_game_function(entry->function);
}

const HookEntry* rt_find_hooked_function(const char* name, std::uint32_t* out_address) {
  if (g_hooks == nullptr) return nullptr;
  for (const HookEntry* hook = g_hooks; hook->name != nullptr; ++hook) {
    if (std::strcmp(hook->name, name) == 0) {
      if (out_address != nullptr) *out_address = hook->guest_address;
      return hook;
    }
  }
  return nullptr;
}

void rt_default_vector_handler(unsigned n) {
  if (n == kTimerVector) rt_bios_timer_tick();
}
