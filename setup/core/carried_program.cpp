#include "setup/core/carried_program.h"

// Defined by the carried program's data object; a setup linked without one
// resolves them to null.
extern "C" {
[[gnu::weak]] extern const std::uint8_t setup_carried_program_begin[];
[[gnu::weak]] extern const std::uint8_t setup_carried_program_end[];
}

bool prebuilt_available() { return setup_carried_program_begin != nullptr; }

std::span<const std::uint8_t> carried_game_program() {
  if (!prebuilt_available()) return {};
  return {setup_carried_program_begin, setup_carried_program_end};
}
