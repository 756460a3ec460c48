// Conditions of the ship AI on the running ship's flags and systems, and
// two that never hold. Each takes the guest address of its operand and
// answers in the low byte of eax, 1 for true and 0 for false.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
// Bit 0 of the running ship's flags.
std::uint32_t ai_test_ship_flag(std::uint32_t operand);
// Reports itself on the debug screen every time.
std::uint32_t ai_unsupported_condition(std::uint32_t operand);
std::uint32_t ai_never_noted(std::uint32_t operand);
// A field of one of the running ship's systems against an integer
// (`AiSystemFieldOperand`).
std::uint32_t ai_compare_system_field(std::uint32_t operand);
