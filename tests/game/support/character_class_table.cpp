/*
 * Fills the guest's character-class table, in which byte c has entry (c + 1) & 0xFF; byte 255
 * wraps to entry 0.
 */
#include "tests/game/support/character_class_table.h"

#include <cstdint>

#include "game/crt/character_classes.h"
#include "runtime/machine/guest_memory.h"

void poke_white_space_classes() {
  for (std::uint32_t c = 0; c < 256; ++c) {
    const bool white_space = crt_isspace(static_cast<std::int32_t>(c)) != 0;
    // This overwrites whole entries, so poke_printable_classes, which only adds its bit, must run
    // afterwards.
    wr8(kCharacterClassTable + ((c + 1) & 0xFF), white_space ? kWhiteSpaceClass : 0);
  }
}

void poke_printable_classes(unsigned char extra) {
  for (std::uint32_t c = 0; c < 256; ++c) {
    const bool printable = (c >= 0x20 && c < 0x7F) || (extra != 0 && c == extra);
    if (!printable) continue;
    const std::uint32_t entry = kCharacterClassTable + ((c + 1) & 0xFF);
    wr8(entry, rd8(entry) | kPrintableClass);
  }
}
