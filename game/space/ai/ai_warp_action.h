// The action that takes the player's ship away by warp, and two handlers of
// the ship AI's tables that only write a line on the debug screen. The
// tables may use the two as conditions too: they never hold.
#pragma once

#include <cstdint>

// The operand of `ai_start_warp`.
inline constexpr std::uint32_t kAiSecondWarpRoutine = 2;

// Game functions (arguments and results as the guest sees them).
// The running ship warps when it is the player's, still in the scene, not
// destroyed, and the self-destruct countdown is off: through the second warp
// routine for an operand of kAiSecondWarpRoutine, else the first.
void ai_start_warp(std::uint32_t operand);
// A debug line whatever the trace flag says.
std::uint32_t ai_unsupported(std::uint32_t operand);
// A trace.
std::uint32_t ai_do_nothing_noted(std::uint32_t operand);
