// The interpreter of the ship AI's tactics programs: the rule loop over the
// current rule level, the sequence stepper and the rule step, and the run of
// one program that chooses between them.
#pragma once

#include <cstdint>

// Steps of the sequence in one run at most; a program that keeps asking for
// more stops there and loses its repeat flag.
inline constexpr std::uint32_t kAiStepsPerRun = 1000;

// Game functions (arguments and results as the guest sees them).
void run_ship_ai(std::uint32_t program);
void ai_run_rules(std::uint32_t program);
void ai_step_sequence(std::uint32_t program);
// The cursor stands on a rule that fits the data with its action.
void ai_step_rule(std::uint32_t program);
