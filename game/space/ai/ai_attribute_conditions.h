// Conditions of the ship AI that compare an attribute of the running ship
// (a coordinate of its position, an angle word, its approach value) with a
// value: an immediate of the operand, or the same attribute of its target
// or of itself, as the operand's `AiValueSource` says. Each takes the guest
// address of its operand and answers in the low byte of eax, 1 for true and
// 0 for false.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
// `AiPositionOperand`: f32 against f32.
std::uint32_t ai_compare_position(std::uint32_t operand);
// `AiAngleOperand`: signed words; no not-equal.
std::uint32_t ai_compare_angle(std::uint32_t operand);
// `AiShipValueOperand`: the f32 approach value against an integer, a ship's
// approach value chopped toward zero; no not-equal.
std::uint32_t ai_compare_ship_value(std::uint32_t operand);
