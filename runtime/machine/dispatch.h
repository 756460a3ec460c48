// Calls, jumps and returns through computed guest addresses, and the magic
// addresses through which the runtime's own calls into game code come back.
#pragma once

#include <cstdint>

#include "runtime/machine/function_table.h"
#include "game/registry/registry.h"

inline constexpr std::uint32_t kMagicBase = 0xFFF00000;
inline constexpr std::uint32_t kMagicSosTimerCallback = 0xFFF000F0;
inline constexpr std::uint32_t kMagicMouseHandlerReturn = 0xFFF000FB;
inline constexpr std::uint32_t kMagicCallbackReturn = 0xFFF000FC;
inline constexpr std::uint32_t kMagicInterruptReturn = 0xFFF000FD;
inline constexpr std::uint32_t kMagicGuestCallReturn = 0xFFF000FF;

constexpr bool is_magic_address(std::uint32_t address) {
  return address - kMagicBase < 256;
}
constexpr unsigned magic_number(std::uint32_t address) { return address - kMagicBase; }

// What installs the game's functions over the function table when the map is
// bound. The program installs the list of every subsystem's bindings; a test
// program that links only some layers may install none, and the entries it
// leaves stay on their stops.
using GameBinder = void (*)();
void rt_set_game_binder(GameBinder binder);

// Makes the guest-to-host map and the hook table visible, with the binder's
// game functions installed; before this the map is empty.
void rt_bind_guest_map();
void rt_unbind_guest_map();

// The library's start-up runs at the entry address that the loaded executable
// declares, whatever the map binds there; until the map is unbound.
void rt_bind_program_entry(std::uint32_t guest_address);

// The map entry at exactly this guest address, or null; in constant time.
const GuestMapEntry* rt_find_host_function(std::uint32_t guest_address);

// The caller has pushed its guest return address; `site` only names the
// calling instruction in fatal messages.
void rt_call_indirect(std::uint32_t target, std::uint32_t site);
// The same for a caller that keeps esp in a register: `esp` points at the
// pushed return address, and esp after the return comes back with eax.
GameCallResult rt_call_indirect_with(std::uint32_t target, std::uint32_t site, std::uint32_t esp);
void rt_jump_indirect(std::uint32_t target, std::uint32_t site);
void rt_return_indirect(std::uint32_t target, std::uint32_t site);
void rt_return_to_magic(std::uint32_t target);

// The runtime's call of a game function, returning to the magic 0xFFF000FF.
void rt_call_guest(std::uint32_t guest_address);

// The game's own function behind a named entry point (exact, case-sensitive
// name), or null; its guest address goes to `out_address` when given.
const HookEntry* rt_find_hooked_function(const char* name,
                                         std::uint32_t* out_address = nullptr);

// What the default handler of interrupt vector n does.
void rt_default_vector_handler(unsigned n);

// The sound driver's timer callback service behind 0xFFF000F0, once the
// sound driver has set it.
extern void (*g_sos_timer_callback_service)();
