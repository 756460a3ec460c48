/*
 * Enters hooked game functions by name and shields a replacement's pending return address from
 * nested guest calls.
 */
#include "runtime/host/named_entry.h"

#include "runtime/machine/dispatch.h"
#include "runtime/machine/log.h"

void continue_into_game_function(const char* name) {
  const HookEntry* hook = rt_find_hooked_function(name);
  if (hook == nullptr) rt_fatal("named entry point %s has no game function", name);
  enter_game_function(hook->function);
}

void call_guest_from_replacement(std::uint32_t guest_address) {
  const std::uint32_t pending = g_pending_return;
  // Zero stands for no pending address during the nested call.
  g_pending_return = 0;
  rt_call_guest(guest_address);
  g_pending_return = pending;
}
