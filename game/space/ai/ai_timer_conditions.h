// Conditions of the ship AI that do not look at the ships: a periodic timer
// on the game clock, a random chance, and one that never holds. Each takes
// the guest address of its operand and answers in the low byte of eax, 1 for
// true and 0 for false.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
// `AiTimerOperand`: arms its deadline a period ahead when it is not armed,
// and holds once the clock has reached it, disarming it. It writes the
// deadline into its own operand.
std::uint32_t ai_timer_elapsed(std::uint32_t operand);
// `AiChanceOperand`: holds when `random_range` of n draws 1.
std::uint32_t ai_chance(std::uint32_t operand);
std::uint32_t ai_never_noted_2(std::uint32_t operand);
