// Actions of the ship AI that change a float of the running ship by an
// arithmetic operation (ai_arithmetic.h): its approach value, a coordinate
// of its position, a coordinate of its goal point. The value comes from the
// operand's immediate, or from the same attribute of the ship's target or of
// itself, as the operand's `AiValueSource` says; an unknown source, or the
// target while the ship has none, gives 0. An axis outside 1 to 3 changes
// nothing.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
// `AiShipValueOperand`: a ship's approach value is taken chopped to an
// integer before a negative source negates it.
void ai_adjust_ship_value(std::uint32_t operand);
// `AiPositionOperand`.
void ai_adjust_position(std::uint32_t operand);
// `AiPositionOperand` on the goal point, whose flag it sets; the target of a
// target source faded out clears the flag instead. A goal point that lies
// in no ship asks the camera for a shot of the ship.
void ai_adjust_goal_point(std::uint32_t operand);
// The three floats at `point` lie inside a ship of the list (a size factor
// of the game's data times its size from its position): 1, else 0.
std::uint32_t ai_point_near_ship(std::uint32_t point);
