// Actions of the ship AI that change a whole number of the running ship by
// an arithmetic operation (ai_arithmetic.h) in 32 bits: one of its three
// evasion offsets, kept between -100 and 100, and a field of one of its
// systems. An integer division by 0, or of the most negative value by -1,
// stops the game with the divide error of the action's division.
#pragma once

#include <cstdint>

// Where the two divisions lie in the game's code.
inline constexpr std::uint32_t kEvasionDivideSite = 0x47F20A;
inline constexpr std::uint32_t kSystemFieldDivideSite = 0x47F476;

// Game functions (arguments and results as the guest sees them).
// `AiAngleOperand`: its axis 11 to 13 picks the offset and the angle word
// that a ship source gives; an unknown source, or the target while the ship
// has none, gives 0; a bad code still stores the offset chopped and
// clamped; an axis outside 11 to 13 changes nothing.
void ai_adjust_evasion_offset(std::uint32_t operand);
// `AiSystemFieldOperand` with its value as the operand; no clamp.
void ai_adjust_system_field(std::uint32_t operand);
