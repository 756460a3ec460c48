/*
 * Writes lists of guest code addresses into guest memory as jump tables, one 32-bit word per case.
 */
#include "tests/game/support/ai_action_cases.h"

#include <cstdint>
#include <initializer_list>

#include "runtime/machine/guest_memory.h"

namespace {

// The position in the list is the case index: entry i lands at table + 4 * i, so reordering a list
// redirects its cases.
void poke_case_table(std::uint32_t table, std::initializer_list<std::uint32_t> cases) {
  for (const std::uint32_t address : cases) {
    wr32(table, address);
    table += 4;
  }
}

}  // namespace

void poke_ai_action_cases() {
  poke_case_table(0x47E9E4, {0x47E964, 0x47E977, 0x47E990, 0x47E9A6, 0x47E9BC});
  poke_case_table(0x47EC38, {0x47EBE8, 0x47EBF5, 0x47EC01, 0x47EC0D, 0x47EC19});
  poke_case_table(0x47EEC0, {0x47EE72, 0x47EE7F, 0x47EE8B, 0x47EE97, 0x47EEA3});
  poke_case_table(0x47F234, {0x47F1D4, 0x47F1DF, 0x47F1EA, 0x47F1F5, 0x47F201, 0x47F212, 0x47F21A});
  poke_case_table(0x47F490, {0x47F421, 0x47F431, 0x47F441, 0x47F451, 0x47F463});
  poke_case_table(0x47FA68, {0x47FA26, 0x47FA36, 0x47FA46, 0x47FA56});
}
