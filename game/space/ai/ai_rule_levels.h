// The rule levels of a tactics program: opening and leaving a level,
// removing rules, and abandoning every rule for the oldest return point.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
void ai_push_rule_level(std::uint32_t program);
void ai_pop_rule_level(std::uint32_t program);
// The operand of the record at the cursor says which rules go.
void ai_remove_rules(std::uint32_t program);
void ai_abandon_rules(std::uint32_t program);
void ai_clear_goal_point();
