// The driver's current bank as the routines outside the driver keep it while
// they draw into video memory through the driver's slots: forgotten, so that
// their first run selects its bank, and selected again through the driver
// table's select-bank slot at the end, so that code that had a bank selected
// finds it selected afterwards.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

// Marks the current bank unknown; answers the bank that was current.
inline std::uint32_t forget_current_bank() {
  const std::uint32_t bank = rd32(kCurrentBank);
  wr32(kCurrentBank, kUnknownBank);
  return bank;
}

// Selects `bank` through the select-bank slot (edx = bank).
inline void select_bank_through_slot(std::uint32_t bank) {
  g_cpu.edx = bank;
  game_call_address(rd32(kDriverSelectBank));
}
