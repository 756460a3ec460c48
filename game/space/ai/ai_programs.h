// Loading a ship's tactics program and freeing it again.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
std::uint32_t ai_program_load(std::uint32_t name, std::uint32_t ship);
void ai_load_ship_program(std::uint32_t ship, std::uint32_t name);
void ai_program_free(std::uint32_t program);
void ai_free_ship_program(std::uint32_t ship);
void ai_reset_all_programs();
