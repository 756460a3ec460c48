// Conditions of the ship AI that measure a distance from the running ship,
// to its goal point or to its target, and compare it with a float of the
// operand. Each takes the guest address of its operand and answers in the
// low byte of eax, 1 for true and 0 for false.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
// `AiGoalDistanceOperand`: false while the ship has no goal point; equal
// and not equal hold within tolerance bands of the game's data.
std::uint32_t ai_compare_goal_distance(std::uint32_t operand);
// `AiTargetDistanceOperand`: the straight-line distance, compared exactly;
// no not-equal.
std::uint32_t ai_compare_target_distance(std::uint32_t operand);
